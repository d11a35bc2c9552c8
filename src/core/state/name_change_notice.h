#pragma once
// Why a participant's row bears another name than the one their station declared, in the words
// the server tells that participant (and its own user, for its own row): the name rules decide
// the name (participant_names.h), this says which of them did. The stations never learn the
// reason otherwise, as the list carries only the result.

#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

enum class NameChange {
    None,       // as declared
    Reserved,   // empty, or one of the dice's names such as "DiceBot": "User"
    Shortened,  // past the most bytes a name may have
    Taken,      // another row has it: " (2)", " (3)" ...
    Normalised, // invisible characters, "＞" or a composed form, or what the code page cannot carry
};

NameChange nameChangeOf(std::string_view declared, std::string_view given);
// Nothing when the name is as declared.
std::optional<std::string> nameChangeNotice(std::string_view declared, std::string_view given);

} // namespace tablelink
