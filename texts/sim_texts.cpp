/*
 * Passes both forms of say() on to the catalogue's shared one with velkora-sim's part; only a
 * given count can select the plural form.
 */
#include "texts/sim_texts.h"

#include "texts/catalogue_tables.h"

namespace velkora {

std::string say(SimText name, std::initializer_list<TextArgument> arguments)
{
    return catalogue::say(catalogue::simTexts, static_cast<std::size_t>(name), nullptr, arguments);
}

std::string say(SimText name, unsigned long long count, std::initializer_list<TextArgument> arguments)
{
    return catalogue::say(catalogue::simTexts, static_cast<std::size_t>(name), &count, arguments);
}

} // namespace velkora
