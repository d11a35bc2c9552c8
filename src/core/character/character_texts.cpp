/*
 * Words the notices for palette variables that are unknown, contain themselves or nest too deeply,
 * and for lines that expand too long.
 */
#include "core/character/character_texts.h"

namespace tablelink {

namespace {

// The names A and B give "{A}, {B}".
std::string braced(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "{" : ", {") + name + "}";
    return out;
}

} // namespace

std::string unknownVariablesText(const std::vector<std::string>& names) {
    return "変数 " + braced(names) + " は定義されていません (そのまま送りました)";
}

std::string recursiveVariablesText(const std::vector<std::string>& names) {
    return "変数 " + braced(names) + " は自分自身を含むか入れ子が深すぎるため、展開を止めました";
}

std::string expansionTooLongText() {
    return "変数を展開した行が長すぎます。送信しませんでした";
}

} // namespace tablelink
