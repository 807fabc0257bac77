/* Preloaded into every 32-bit Wine process that runs under qemu's i386 user
 * mode emulator (scripts/setup.sh builds it, scripts/kova-wine hands it to
 * qemu).
 *
 * qemu delivers a fault's signal with the context's trap number at -1. Wine
 * tells an access violation from everything else by that number alone, so
 * every bad pointer became an illegal instruction: IsBadReadPtr, the growth
 * of a thread's stack through its guard page and write watches all failed.
 * This library wraps sigaction: a SA_SIGINFO handler installed for a fault
 * signal is called through a trampoline that first writes the trap number
 * the processor would have given, worked out from the signal and its code.
 *
 * Built with -nostdlib: the host has no i386 development files, and the
 * library needs only two functions of the C library, found at run time. The
 * trampoline runs before Wine has put its own segment registers back, so it
 * must touch no thread-local data (no stack protector, no C library call).
 */

#include <stddef.h>

#define SIGILL 4
#define SIGTRAP 5
#define SIGBUS 7
#define SIGFPE 8
#define SIGSEGV 11
#define SIG_SLOTS 32

#define SA_SIGINFO 4

#define SI_KERNEL 0x80
#define SEGV_ACCERR 2
#define BUS_ADRALN 1
#define FPE_INTDIV 1
#define FPE_INTOVF 2
#define TRAP_BRKPT 1
#define TRAP_TRACE 2

/* Processor exception numbers, as the kernel reports them in trapno. */
#define T_DIVIDE 0
#define T_DEBUG 1
#define T_BREAKPOINT 3
#define T_INVALID_OPCODE 6
#define T_SEGMENT_NOT_PRESENT 11
#define T_GENERAL_PROTECTION 13
#define T_PAGE_FAULT 14
#define T_X87 16
#define T_ALIGNMENT 17
#define T_SIMD 19

/* A page fault's error code: the page was present, the access was a write,
 * it came from user mode, it was an instruction fetch. */
#define PF_PRESENT 1
#define PF_WRITE 2
#define PF_USER 4
#define PF_FETCH 16

/* The i386 layouts of the C library and the kernel. */
typedef struct {
    int si_signo;
    int si_errno;
    int si_code;
    void *si_addr;
} fault_info;

typedef void (*info_handler)(int, fault_info *, void *);

struct libc_sigaction {
    info_handler handler;
    unsigned long mask[32];
    int flags;
    void (*restorer)(void);
};

struct x87_state {
    unsigned long cw, sw, tag, ipoff, cssel, dataoff, datasel;
};

struct machine_context {
    unsigned long gs, fs, es, ds, edi, esi, ebp, esp, ebx, edx, ecx, eax;
    unsigned long trapno, err, eip, cs, efl, uesp, ss;
    struct x87_state *fpregs;
    unsigned long oldmask, cr2;
};

struct user_context {
    unsigned long flags;
    void *link;
    void *stack_sp;
    int stack_flags;
    size_t stack_size;
    struct machine_context mc;
};

typedef int (*sigaction_fn)(int, const struct libc_sigaction *, struct libc_sigaction *);

extern void *dlsym(void *, const char *);
extern int unsetenv(const char *);
#define RTLD_NEXT ((void *)-1l)

static info_handler handlers[SIG_SLOTS];
static sigaction_fn real_sigaction;

static int wrapped(int sig)
{
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGTRAP;
}

static unsigned long page_fault_code(const fault_info *info, unsigned long err)
{
    /* qemu keeps the error code of the page fault it raised, write bit
     * included; only when that is not a user-mode page fault's code is it
     * rebuilt from what the signal says (present or not). */
    if ((err & PF_USER) && err < 32)
        return err;
    return PF_USER | (info->si_code == SEGV_ACCERR ? PF_PRESENT : 0);
}

static unsigned long float_trap(const struct machine_context *mc)
{
    /* An unmasked x87 exception pending in the status word means the x87
     * raised it; otherwise it came from SSE. */
    if (mc->fpregs && (mc->fpregs->sw & ~mc->fpregs->cw & 0x3f))
        return T_X87;
    return T_SIMD;
}

static void fill_trap(int sig, const fault_info *info, struct machine_context *mc)
{
    switch (sig) {
    case SIGSEGV:
        if (info->si_code == SI_KERNEL) {
            mc->trapno = T_GENERAL_PROTECTION;
            mc->err = 0;
        } else {
            mc->trapno = T_PAGE_FAULT;
            mc->err = page_fault_code(info, mc->err);
        }
        break;
    case SIGBUS:
        if (info->si_code == BUS_ADRALN)
            mc->trapno = T_ALIGNMENT;
        else if (info->si_code == SI_KERNEL)
            mc->trapno = T_SEGMENT_NOT_PRESENT;
        else
            mc->trapno = T_PAGE_FAULT;
        break;
    case SIGILL:
        mc->trapno = T_INVALID_OPCODE;
        break;
    case SIGFPE:
        mc->trapno = (info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF) ? T_DIVIDE
                                                                                  : float_trap(mc);
        break;
    case SIGTRAP:
        mc->trapno = info->si_code == TRAP_TRACE ? T_DEBUG : T_BREAKPOINT;
        break;
    }
}

static void trampoline(int sig, fault_info *info, void *context)
{
    struct user_context *uc = context;
    info_handler handler = handlers[sig];
    if (uc && (long)uc->mc.trapno == -1)
        fill_trap(sig, info, &uc->mc);
    if (handler)
        handler(sig, info, context);
}

static int call_real(int sig, const struct libc_sigaction *act, struct libc_sigaction *old)
{
    if (!real_sigaction)
        real_sigaction = (sigaction_fn)dlsym(RTLD_NEXT, "sigaction");
    return real_sigaction(sig, act, old);
}

static int wrap_sigaction(int sig, const struct libc_sigaction *act, struct libc_sigaction *old)
{
    if (sig <= 0 || sig >= SIG_SLOTS || !wrapped(sig))
        return call_real(sig, act, old);

    info_handler before = handlers[sig];
    struct libc_sigaction mine;
    const struct libc_sigaction *given = act;
    /* Only handlers that take the context are wrapped; SIG_DFL, SIG_IGN and
     * plain handlers go through as they are. The new handler is in place
     * before the trampoline can run for it. */
    if (act && (act->flags & SA_SIGINFO) && (unsigned long)act->handler > 1) {
        mine = *act;
        mine.handler = trampoline;
        given = &mine;
        handlers[sig] = act->handler;
    }
    int rc = call_real(sig, given, old);
    if (rc != 0)
        handlers[sig] = before;
    else if (act && given != &mine)
        handlers[sig] = 0;
    if (rc == 0 && old && old->handler == trampoline)
        old->handler = before;
    return rc;
}

int sigaction(int sig, const struct libc_sigaction *act, struct libc_sigaction *old)
{
    return wrap_sigaction(sig, act, old);
}

int __sigaction(int sig, const struct libc_sigaction *act, struct libc_sigaction *old)
{
    return wrap_sigaction(sig, act, old);
}

/* qemu puts LD_PRELOAD into the environment of the 32-bit process only;
 * Wine would pass it on to every Linux and 64-bit program it starts, which
 * then warn that they cannot load a 32-bit library. The next 32-bit process
 * gets it again from the loader script. */
__attribute__((constructor)) static void forget_preload(void)
{
    unsetenv("LD_PRELOAD");
}
