// Both fits of a measurement with every figure as the exact double it is
// (hexadecimal), for the comparison of two builds, native and WebAssembly:
//   fit_probe FILE [--load MINUTES] [--delay MINUTES|fit]
// FILE holds start_minutes,end_minutes,counts rows; other lines are skipped.

#include "fit/chain_fit.h"
#include "fit/members_fit.h"
#include "fit/model_comparison.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace velkora;

// The %a format loses no bits, so a text comparison of two outputs shows even a difference in the
// last place.
void print(const char* name, double value) { std::printf("%s %a\n", name, value); }

// One line holds the value, the interval's low and high ends, then 1 or 0 for each end that lies
// at a bound.
void print(const std::string& name, const Estimate& e)
{
    std::printf("%s %a %a %a %d %d\n", name.c_str(), e.value, e.low, e.high, e.lowAtBound, e.highAtBound);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::ifstream file(argv[1]);
    CountSeries data;
    std::string line;
    while (std::getline(file, line)) {
        CountInterval i;
        // A row counts only if all three numbers parse: "0,1,250" gives 3 and is kept, a header
        // gives 0 and is skipped.
        if (std::sscanf(line.c_str(), "%lf,%lf,%lf", &i.startMinutes, &i.endMinutes, &i.counts) == 3)
            data.push_back(i);
    }
    ChainFitSettings settings;
    settings.bootstrapReplicas = 20;
    // Options come in pairs; the test of a + 1 keeps the value's index in range, so a last option
    // without a value is ignored.
    for (int a = 2; a + 1 < argc; a += 2) {
        const std::string option = argv[a], value = argv[a + 1];
        // "fit" must be tested before the plain delay, since strtod would turn the word into 0.
        if (option == "--load")
            settings.loadMinutes = std::strtod(value.c_str(), nullptr);
        else if (option == "--delay" && value == "fit")
            settings.fitDelay = true;
        else if (option == "--delay")
            settings.delayMinutes = std::strtod(value.c_str(), nullptr);
    }
    try {
        const ChainFit po = fitChain(data, settings);
        print("load", po.loadMinutes);
        print("delay", po.delayMinutes);
        print("peak", po.peakCpm);
        print("background", po.backgroundCpm);
        print("chainHalfLife", po.chainHalfLife.minutes);
        // An absent optional leaves out its whole line, so the number of lines depends on the
        // data.
        if (po.dataHalfLife)
            print("dataHalfLife", po.dataHalfLife->minutes);
        print("deviance", po.deviance);
        print("pValue", po.pValue);
        const MembersFit all = fitMembers(data, settings);
        // Indices 0, 1 and 2 are Po-218, Pb-214 and Bi-214.
        for (std::size_t m = 0; m < 3; ++m)
            print("activity" + std::to_string(m), all.activitiesCpm[m]);
        print("membersBackground", all.backgroundCpm);
        if (all.pbToPo)
            print("pbToPo", *all.pbToPo);
        if (all.biToPo)
            print("biToPo", *all.biToPo);
        print("membersHalfLife", all.chainHalfLife.minutes);
        print("membersDeviance", all.deviance);
        print("membersPValue", all.pValue);
        const ModelComparison c = compareModels(po, all, settings);
        print("likelihoodRatio", c.likelihoodRatio);
        print("comparisonPValue", c.pValue);
    } catch (const FitInputError& error) {
        // A refusal goes to standard output after any figures already printed, and the exit status
        // stays 0.
        std::printf("refused: %s\n", error.what());
    }
    return 0;
}
