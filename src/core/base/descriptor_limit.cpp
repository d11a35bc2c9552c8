/*
 * Compares the two descriptor limits and lifts the lower one; a failed read or a refused change is
 * passed over silently.
 */
#include "core/base/descriptor_limit.h"

#include <sys/resource.h>

namespace tablelink {

void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        (void)setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace tablelink
