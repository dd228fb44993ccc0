// setLimitedFromTexts, called up to four times in a row as the compute command
// calls it, against the rules: each non-empty text replaces its value and an
// empty one keeps it; then the limits, upper bound first, the time point
// against the new total; the seconds derived from the limited values. A
// rejected text stops the call: the values converted before it keep their new,
// unlimited values, it and those after it keep theirs, nothing is derived.

#include "tests/fuzz/fuzz_require.h"
#include "model/run_parameters.h"
#include "runtime/errors.h"
#include "runtime/integer_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

using velkora::fuzz::require;

namespace {

std::int32_t limited(std::int32_t value, std::int32_t lower, std::int32_t upper)
{
    if (value > upper)
        value = upper;
    if (value < lower)
        value = lower;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    velkora::RunParameters p;
    p.setFromTexts("15", "45", "30");
    std::array<std::int32_t, 3> minutes{15, 45, 30}; // what the values should be now

    for (int call = 0; call < 4 && input.remaining_bytes() > 0; ++call) {
        std::array<std::string, 3> texts;
        for (auto& text : texts) {
            text = input.ConsumeRandomLengthString(12);
            if (text.size() > 9) // the caller empties over-long fields
                text.clear();
        }
        const velkora::RunParameters before = p;
        std::array<std::int32_t, 3> expected = minutes;
        std::size_t rejectedAt = texts.size();
        for (std::size_t k = 0; k < texts.size() && rejectedAt == texts.size(); ++k) {
            if (texts[k].empty())
                continue;
            try {
                expected[k] = velkora::textToInt(texts[k]);
            } catch (const velkora::EConvertError&) {
                rejectedAt = k;
            }
        }

        try {
            const velkora::LimitedMinutes result = p.setLimitedFromTexts(texts[0], texts[1], texts[2]);
            require(rejectedAt == texts.size());
            const std::int32_t load = limited(expected[0], 1, 45);
            const std::int32_t total = limited(expected[1], 10, 180);
            const std::int32_t point = limited(expected[2], 1, total - 1);
            require(result.loadMinutes == load && result.totalMinutes == total && result.pointMinutes == point);
            require(p.loadMinutes == load && p.totalMinutes == total && p.pointMinutes == point);
            require(p.loadSeconds == 60.0 * load);
            require(p.endSeconds == 60 * (load + total));
            require(p.pointSeconds == 60 * point);
            minutes = {load, total, point};
        } catch (const velkora::EConvertError&) {
            require(rejectedAt < texts.size());
            require(p.loadMinutes == expected[0] && p.totalMinutes == expected[1] && p.pointMinutes == expected[2]);
            require(p.loadSeconds == before.loadSeconds && p.endSeconds == before.endSeconds &&
                    p.pointSeconds == before.pointSeconds);
            minutes = expected;
        }
    }
    return 0;
}
