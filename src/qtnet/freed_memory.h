#pragma once

namespace tablelink {

// Hands memory that the allocator holds free back to the system. A connection's buffers are
// freed when it goes, but the allocator keeps the pages between the blocks still in use, so a
// table would keep the peak of every flood it has seen.
void returnFreedMemory();

} // namespace tablelink
