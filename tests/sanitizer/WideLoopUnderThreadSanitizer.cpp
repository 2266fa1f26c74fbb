// Built under ThreadSanitizer in every build. A function the loader picks a form of is chosen while
// the program is relocated, before that sanitizer's runtime has started: if such a function reached
// this program, it would die before main, as every program of a ThreadSanitizer build then would.
#include "dsp/Common/Math/Vector/WideLoop.h"

SPRAX_WIDE_LOOP void doubleEach(float* buffer, int n)
{
    for (int i = 0; i < n; ++i)
        buffer[i] *= 2.0f;
}

#ifdef SPRAX_WIDE_FORMS
SPRAX_WIDE_FORM int halve(int x) { return x / 2; }
SPRAX_BASELINE_FORM int halve(int x) { return x >> 1; }
#else
int halve(int x) { return x / 2; }
#endif

int main()
{
    float buffer[19];
    for (int i = 0; i < 19; ++i)
        buffer[i] = float(i);
    doubleEach(buffer, 19);
    for (int i = 0; i < 19; ++i)
        if (buffer[i] != float(2 * i))
            return 1;
    return halve(38) == 19 ? 0 : 1;
}
