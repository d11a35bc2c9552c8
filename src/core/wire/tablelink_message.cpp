/*
 * Builds a message in two layers, comma text inside a closed message, but decodes only the inner
 * one, from an argument already extracted.
 */
#include "core/wire/tablelink_message.h"

#include "core/wire/closed_message.h"
#include "core/wire/comma_text.h"

namespace tablelink {

const std::string& TablelinkMessage::field(std::size_t index) const {
    // Static, so that the reference returned for a missing index outlives the call.
    static const std::string none;
    return index < fields.size() ? fields[index] : none;
}

std::string encodeTablelinkMessage(std::string_view verb, const std::vector<std::string>& fields) {
    std::vector<std::string> rows{std::string(verb)};
    rows.insert(rows.end(), fields.begin(), fields.end());
    return encodeClosedMessage(command::Tablelink, encodeCommaText(rows));
}

std::optional<TablelinkMessage> decodeTablelinkMessage(std::string_view argument) {
    std::vector<std::string> rows = decodeCommaText(argument);
    if (rows.empty() || rows.front().empty())
        return std::nullopt;
    TablelinkMessage message{std::move(rows.front()), {}};
    // Row 0 became the verb: hello,1,history gives the verb "hello" and the fields "1" and
    // "history".
    message.fields.assign(std::make_move_iterator(rows.begin() + 1),
                          std::make_move_iterator(rows.end()));
    return message;
}

std::vector<std::string> helloFields(const std::vector<std::string>& features) {
    std::vector<std::string> fields{std::string(kTablelinkExchangeVersion)};
    fields.insert(fields.end(), features.begin(), features.end());
    return fields;
}

std::vector<std::string> helloFeatures(const TablelinkMessage& hello) {
    // Guards the begin() + 1 below, which would step past the end of an empty vector.
    if (hello.fields.empty())
        return {};
    return {hello.fields.begin() + 1, hello.fields.end()};
}

} // namespace tablelink
