/* The latency floor of a run as a whole process: only the three dependent
 * multiply-and-subtract chains of the integration, for as many 1-ms steps as
 * the longest run has (45 + 180 minutes), and nothing else. */

#include <math.h>
#include <stdio.h>

static double stepFactor(double halfLifeSeconds)
{
    return exp(-0.001 / halfLifeSeconds * log(2.0));
}

int main(void)
{
    const double factorPo = stepFactor(185.88);
    const double factorPb = stepFactor(1608.0);
    const double factorBi = stepFactor(1194.0);
    const long steps = 13500000L;
    double nPo = 1.0, nPb = 0.5, nBi = 0.25;
    for (long s = 0; s < steps; ++s) {
        const double oldPo = nPo, oldPb = nPb;
        nPo = factorPo * nPo;
        nPb = factorPb * nPb;
        nBi = factorBi * nBi;
        nPb = nPb + (oldPo - nPo);
        nBi = nBi + (oldPb - nPb);
    }
    /* The result is printed, so that the loop is not left out. */
    return printf("%.17g\n", nPo + nPb + nBi) < 0;
}
