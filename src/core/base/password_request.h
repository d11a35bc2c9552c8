#pragma once
// Why a station needs a password from its user: the server asked for one it does not have, or
// refused the one it gave.

#include <chrono>

namespace tablelink {

enum class PasswordKind { Table, GameMaster };

enum class PasswordTrouble {
    // The server wants the table's password and this station has none; with proofs given
    // elsewhere (Station::setProofsGivenElsewhere), also a challenge for the game master's that
    // this station cannot answer itself.
    Missing,
    // The server refused the password given.
    Wrong,
    // The server takes no tries from this address for now; again after retryAfter.
    TooManyTries,
    // A game master's password was given, but this server takes none.
    NotTaken,
};

struct PasswordRequest {
    PasswordKind kind = PasswordKind::Table;
    PasswordTrouble trouble = PasswordTrouble::Missing;
    std::chrono::seconds retryAfter{0};

    bool operator==(const PasswordRequest&) const = default;
};

} // namespace tablelink
