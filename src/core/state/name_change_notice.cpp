/*
 * Finds out afterwards which naming rule made `given` differ from `declared`, by running the rules
 * on the declared name again, and puts the answer into words.
 */
#include "core/state/name_change_notice.h"

#include "core/base/display_name.h"
#include "core/state/participant_names.h"

#include <limits>

namespace tablelink {

NameChange nameChangeOf(std::string_view declared, std::string_view given) {
    if (given == declared)
        return NameChange::None;
    // Formed without a length limit, so that its size tells whether the name had to be cut.
    const std::string whole = displayNameForm(declared, std::numeric_limits<std::size_t>::max());
    const std::string normalised = normalizedName(declared);
    // A name that itself reads "User" is not reserved and goes on to the checks below.
    if (normalised == FallbackName && whole != FallbackName)
        return NameChange::Reserved;
    // Comes before Taken, so a cut name that also got a suffix counts as Shortened.
    if (whole.size() > MaxNameBytes)
        return NameChange::Shortened;
    // For "Aki" given as "Aki (2)", the rules alone yield "Aki", so the row's name was taken.
    if (given != normalised)
        return NameChange::Taken;
    return NameChange::Normalised;
}

std::optional<std::string> nameChangeNotice(std::string_view declared, std::string_view given) {
    const std::string name = "「" + std::string(given) + "」";
    switch (nameChangeOf(declared, given)) {
    case NameChange::None:
        return std::nullopt;
    case NameChange::Reserved:
        return "その名前は使えないため、名前は" + name + "になりました";
    case NameChange::Shortened:
        return "名前が " + std::to_string(MaxNameBytes) + " バイトを超えたため、名前は" + name +
               "になりました";
    case NameChange::Taken:
        return "同じ名前の参加者がいるため、名前は" + name + "になりました";
    case NameChange::Normalised:
        return "見えない文字や「＞」などを除いたため、名前は" + name + "になりました";
    }
    return std::nullopt;
}

} // namespace tablelink
