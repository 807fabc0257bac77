// Floating-point exception flags without cpuid.
//
// The sound library tests and clears the FE_INVALID flag around every few
// samples it converts (to count clipping). The C runtime's fetestexcept and
// feclearexcept execute cpuid on every call to learn whether SSE exists; in a
// virtual machine cpuid traps to the hypervisor, which made sample-rate
// conversion six times slower than the peer tool. The program requires SSE2,
// so both flag sets (x87 status word and MXCSR) are simply handled together.
// Being defined in this library, these take the place of the runtime's own
// for the statically linked sound library.
#include <fenv.h>

extern "C" int fetestexcept(int excepts)
{
    unsigned short status;
    unsigned int csr;
    __asm__ volatile("fnstsw %0" : "=am"(status));
    __asm__ volatile("stmxcsr %0" : "=m"(csr));
    return (status | csr) & excepts & FE_ALL_EXCEPT;
}

extern "C" int feclearexcept(int excepts)
{
    excepts &= FE_ALL_EXCEPT;
    if (excepts == 0)
        return 0;
    // The x87 environment: control word, status word at byte 4, ...
    unsigned short environment[14];
    __asm__ volatile("fnstenv %0" : "=m"(environment));
    environment[2] = static_cast<unsigned short>(environment[2] & ~excepts);
    __asm__ volatile("fldenv %0" : : "m"(environment));
    unsigned int csr;
    __asm__ volatile("stmxcsr %0" : "=m"(csr));
    csr &= ~static_cast<unsigned int>(excepts);
    __asm__ volatile("ldmxcsr %0" : : "m"(csr));
    return 0;
}
