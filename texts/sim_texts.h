#pragma once
// velkora-sim's own texts (its help and its messages): a part of the
// catalogue that only velkora-sim links, so that the page does not carry
// them. Asked for as the program's texts are: say(SimText::simUsage).

#include "texts/sim_catalogue.h"
#include "texts/texts.h"

#include <initializer_list>
#include <string>

namespace velkora {

std::string say(SimText name, std::initializer_list<TextArgument> arguments = {});
std::string say(SimText name, unsigned long long count, std::initializer_list<TextArgument> arguments = {});

namespace catalogue {
struct Part;
extern const Part simTexts;
// The names of velkora-sim's texts (catalogue_names.cpp, for the tests).
extern const char* const simTextNames[simTextCount];
} // namespace catalogue

} // namespace velkora
