#pragma once
// Every participant of a served table holds one descriptor; the usual soft limit of 1024 would
// turn newcomers away long before the system's own limit.

namespace tablelink {

// Raises the soft descriptor limit to the hard one; processes started afterwards inherit it.
// Where raising it is refused, the usual limit stays, which still serves an ordinary table.
void raiseDescriptorLimit();

} // namespace tablelink
