// Preloaded into a program under test (LD_PRELOAD), this statx answers as a file
// system that keeps no birth time does (ext4 made with 128-byte inodes, many network
// shares): the C library's answer without STATX_BTIME. Everything else is the C
// library's.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

extern "C" int statx(int folder, const char* path, int flags, unsigned int mask, struct statx* out)
{
    using Statx = int (*)(int, const char*, int, unsigned int, struct statx*);
    static const auto next = reinterpret_cast<Statx>(dlsym(RTLD_NEXT, "statx"));
    const int result = next(folder, path, flags, mask, out);
    if (result == 0) {
        out->stx_mask &= ~STATX_BTIME;
        out->stx_btime = {};
    }
    return result;
}
