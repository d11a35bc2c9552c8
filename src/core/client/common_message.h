#pragma once

#include <string>

namespace tablelink {

class StationState;

// What a client does with the messages that only change the chat log or the participant list.
void handleCommonMessage(StationState& state, const std::string& command,
                         const std::string& argument);

} // namespace tablelink
