// Dice commands, read on the folded text (half-width, letters upper case):
//
//   command = [ "S" ] [ "X" digits blank+ ] roll
//   roll    = choice | calc | d66 | eachDie | sum
//   choice  = "CHOICE[" item { "," item } "]"      an item is one or more characters but , [ ]
//   calc    = "C(" arith ")"
//   d66     = "D66" [ "A" | "D" ]
//   eachDie = digits "B" digits { "+" digits "B" digits } [ compare arith ]
//   sum     = expr [ compare arith ]                expr holding at least one dice term
//   compare = ">=" | "<=" | "<>" | ">" | "<" | "="
//   expr    = product { ( "+" | "-" ) product }
//   product = unary { ( "*" | "/" ) unary }
//   unary   = [ "-" ] primary
//   primary = digits [ "D" digits [ ( "KH" | "KL" | "DH" | "DL" ) digits ] ] | "(" expr ")"
//   arith   = expr without dice terms
//
// The whole text must match. A dice term rolls at least one die; keeping 0 keeps none, keeping
// more than it rolls keeps all. A game system may add a die without sides ("8D", followed by no
// letter or digit) and the unknown target "?" after a comparison. Anything else is chat text.

#include "core/dice/dice_parser.h"

#include "core/base/checked_math.h"
#include "core/base/utf8_text.h"

#include <limits>
#include <utility>

namespace tablelink {

namespace {

// Each open bracket costs one more round of recursion through expr, product, unary and primary, so
// this bounds the depth of the stack. 100 brackets may be open at once; the 101st ends the parse
// and the text counts as chat.
constexpr int kMaxNesting = 100;
// Takes the place of a number too large for 64 bits in fields that hold a plain integer. It lies
// above every limit, so a huge count, face number or repetition reaches checkDiceLimits instead of
// being taken for chat.
constexpr std::int64_t kCapped = std::numeric_limits<std::int64_t>::max();

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Control characters count as blank too, and so does the U'\0' that peek() gives at the end, so a
// caller has to test atEnd() as well.
bool isBlank(char32_t c) {
    return c <= U' ';
}

bool isLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// A recursive descent parser with one method for each grammar rule. A method that fails leaves the
// position where it stopped, so its failure must end the whole parse; nothing tries another rule
// afterwards. Expression nodes go into m_command.expression as they are read, and the methods pass
// their indexes to each other. One parser reads one text, since command() moves the result out.
class DiceParser {
public:
    DiceParser(const DiceCommandText& text, const GeneralRollStyle& style)
        : m_folded(text.folded), m_original(text.original), m_style(style) {}

    std::optional<DiceCommand> command();

private:
    // Looking past the end gives U'\0', which matches no rule, so lookahead needs no bounds test
    // of its own. The end itself is told by position in atEnd().
    char32_t peek(std::size_t ahead = 0) const {
        return m_pos + ahead < m_folded.size() ? m_folded[m_pos + ahead] : U'\0';
    }
    bool atEnd() const { return m_pos == m_folded.size(); }
    bool take(char32_t c);
    bool take(std::u32string_view word);

    // None when no digit is next; a number too large to hold reads as an empty value.
    std::optional<std::optional<std::int64_t>> digits();
    std::int64_t cappedDigits(); // after a check that a digit is next

    bool roll();
    bool choice();
    bool calc();
    bool d66();
    bool eachDie();
    bool sum();
    std::optional<DiceCheck> check();
    std::optional<int> expr(bool allowDice);
    std::optional<int> product(bool allowDice);
    std::optional<int> unary(bool allowDice);
    std::optional<int> primary(bool allowDice);
    std::optional<DiceKeep> keep();

    // Both views are indexed with the same m_pos, so the folded and the original text must match
    // character for character. They are not owned and must outlive the parser, like the style.
    std::u32string_view m_folded;
    std::u32string_view m_original;
    const GeneralRollStyle& m_style;
    std::size_t m_pos = 0;
    int m_nesting = 0;
    DiceCommand m_command;
};

bool DiceParser::take(char32_t c) {
    if (peek() != c) {
        return false;
    }
    ++m_pos;
    return true;
}

bool DiceParser::take(std::u32string_view word) {
    // substr clips at the end of the text, so a remainder shorter than the word simply compares
    // unequal.
    if (m_folded.substr(m_pos, word.size()) != word) {
        return false;
    }
    m_pos += word.size();
    return true;
}

std::optional<std::optional<std::int64_t>> DiceParser::digits() {
    if (!isDigit(peek())) {
        return std::nullopt;
    }
    std::optional<std::int64_t> value = 0;
    while (isDigit(peek())) {
        // After an overflow the value stays empty but the remaining digits are still consumed, so
        // the position always ends behind the whole number.
        if (value) {
            const std::optional<std::int64_t> tens = checkedMultiply(*value, 10);
            value = tens ? checkedAdd(*tens, peek() - U'0') : std::nullopt;
        }
        ++m_pos;
    }
    return value;
}

std::int64_t DiceParser::cappedDigits() {
    // value() throws when no digit is next, hence the check demanded of callers; value_or then
    // covers only the number that did not fit.
    return digits().value().value_or(kCapped);
}

std::optional<DiceCommand> DiceParser::command() {
    m_command.secret = take(U'S');
    // An X without a digit is left for roll(), which has no rule for it and fails.
    if (peek() == U'X' && isDigit(peek(1))) {
        ++m_pos;
        m_command.repeat = cappedDigits();
        // The blank is required: "X32D6" reads as repetition 32 followed by "D6", and is chat.
        if (atEnd() || !isBlank(peek())) {
            return std::nullopt;
        }
        // Without the atEnd() test this would never stop on "X3 ", because the U'\0' past the end
        // is blank too.
        while (isBlank(peek()) && !atEnd()) {
            ++m_pos;
        }
    }
    if (!roll() || !atEnd()) {
        return std::nullopt;
    }
    return std::move(m_command);
}

bool DiceParser::roll() {
    if (take(U"CHOICE[")) {
        return choice();
    }
    if (take(U"C(")) {
        return calc();
    }
    if (take(U"D66")) {
        return d66();
    }
    // Both eachDie() and sum() begin with a number, so the digits are only looked past and the
    // position is put back for the chosen rule to read them. "3B6" goes to eachDie(); "3D6" and
    // "(1D6)" go to sum().
    const std::size_t start = m_pos;
    while (isDigit(peek())) {
        ++m_pos;
    }
    const bool each = peek() == U'B';
    m_pos = start;
    return each ? eachDie() : sum();
}

bool DiceParser::choice() {
    ChoiceRoll roll;
    while (true) {
        const std::size_t start = m_pos;
        while (!atEnd() && peek() != U',' && peek() != U'[' && peek() != U']') {
            ++m_pos;
        }
        if (m_pos == start) {
            return false;
        }
        // The separators are found in the folded text, but the item is cut from the original at
        // the same positions, so the result shows it as it was typed.
        roll.items.push_back(encodeUtf8(m_original.substr(start, m_pos - start)));
        if (take(U']')) {
            m_command.roll = std::move(roll);
            return true;
        }
        // Here the item ended at a "[" or at the end of the text, and neither may follow an item.
        if (!take(U',')) {
            return false;
        }
    }
}

bool DiceParser::calc() {
    // With dice forbidden, "C(2D6)" reads the 2 and then meets a D where the closing bracket must
    // be, so it fails.
    const std::optional<int> root = expr(false);
    if (!root || !take(U')')) {
        return false;
    }
    m_command.roll = CalcRoll{*root};
    return true;
}

bool DiceParser::d66() {
    D66Roll roll;
    if (take(U'A')) {
        roll.order = D66Order::SmallerFirst;
    } else if (take(U'D')) {
        roll.order = D66Order::LargerFirst;
    }
    m_command.roll = roll;
    return true;
}

bool DiceParser::eachDie() {
    EachDieRoll roll;
    do {
        DiceTerm term;
        if (!isDigit(peek())) {
            return false;
        }
        term.count = cappedDigits();
        if (!take(U'B') || !isDigit(peek())) {
            return false;
        }
        term.faces = cappedDigits();
        // A count of 0 makes the text chat, while a count that is too large passes on to be
        // refused with a notice.
        if (term.count < 1) {
            return false;
        }
        roll.terms.push_back(term);
    } while (take(U'+'));
    if (!atEnd()) {
        roll.check = check();
        if (!roll.check) {
            return false;
        }
    }
    m_command.roll = std::move(roll);
    return true;
}

bool DiceParser::sum() {
    SumRoll roll;
    const std::optional<int> root = expr(true);
    // Plain arithmetic such as "1+2", or a bare "12", is chat: without this test every message
    // that is just a number would be answered.
    if (!root || !m_command.expression.hasDice(*root)) {
        return false;
    }
    roll.root = *root;
    if (!atEnd()) {
        roll.check = check();
        if (!roll.check) {
            return false;
        }
    }
    m_command.roll = roll;
    return true;
}

std::optional<DiceCheck> DiceParser::check() {
    DiceCheck check;
    // The two-character signs are tried before the single ones. Were ">" taken first from ">=4",
    // the rest "=4" would be no expression.
    if (take(U">=")) {
        check.comparison = DiceComparison::GreaterEqual;
    } else if (take(U"<=")) {
        check.comparison = DiceComparison::LessEqual;
    } else if (take(U"<>")) {
        check.comparison = DiceComparison::NotEqual;
    } else if (take(U'>')) {
        check.comparison = DiceComparison::Greater;
    } else if (take(U'<')) {
        check.comparison = DiceComparison::Less;
    } else if (take(U'=')) {
        check.comparison = DiceComparison::Equal;
    } else {
        return std::nullopt;
    }
    // The target keeps its default here, so users of the check must look at unknown before they
    // evaluate target.
    if (m_style.unknownTarget && take(U'?')) {
        check.unknown = true;
        return check;
    }
    const std::optional<int> target = expr(false);
    if (!target) {
        return std::nullopt;
    }
    check.target = *target;
    return check;
}

std::optional<int> DiceParser::expr(bool allowDice) {
    std::optional<int> left = product(allowDice);
    while (left) {
        DiceExpression::Op op;
        if (take(U'+')) {
            op = DiceExpression::Op::Add;
        } else if (take(U'-')) {
            op = DiceExpression::Op::Subtract;
        } else {
            break;
        }
        const std::optional<int> right = product(allowDice);
        if (!right) {
            return std::nullopt;
        }
        // The finished pair becomes the left operand of the next sign, so 10-3-2 is (10-3)-2 = 5
        // and not 10-(3-2) = 9.
        left = m_command.expression.addBinary(op, *left, *right);
    }
    return left;
}

std::optional<int> DiceParser::product(bool allowDice) {
    // Operands come from unary() and expr() takes whole products, which gives * and / their
    // precedence: 2+3*4 adds 2 and the product 12. Equal signs group from the left, so 12/4*3 is
    // 9.
    std::optional<int> left = unary(allowDice);
    while (left) {
        DiceExpression::Op op;
        if (take(U'*')) {
            op = DiceExpression::Op::Multiply;
        } else if (take(U'/')) {
            op = DiceExpression::Op::Divide;
        } else {
            break;
        }
        const std::optional<int> right = unary(allowDice);
        if (!right) {
            return std::nullopt;
        }
        left = m_command.expression.addBinary(op, *left, *right);
    }
    return left;
}

std::optional<int> DiceParser::unary(bool allowDice) {
    if (!take(U'-')) {
        return primary(allowDice);
    }
    // The operand is a primary, not another unary, so "--1" fails. The minus also binds before *
    // and /: -2*3 is (-2)*3.
    const std::optional<int> operand = primary(allowDice);
    if (!operand) {
        return std::nullopt;
    }
    return m_command.expression.addUnary(DiceExpression::Op::Negate, *operand);
}

std::optional<int> DiceParser::primary(bool allowDice) {
    DiceExpression& expression = m_command.expression;
    if (take(U'(')) {
        if (++m_nesting > kMaxNesting) {
            return std::nullopt;
        }
        const std::optional<int> inner = expr(allowDice);
        --m_nesting;
        if (!inner || !take(U')')) {
            return std::nullopt;
        }
        return expression.addUnary(DiceExpression::Op::Group, *inner);
    }
    const std::optional<std::optional<std::int64_t>> number = digits();
    if (!number) {
        return std::nullopt;
    }
    // "8D" and "8D+1" are bare dice, "8D10" is an ordinary term, and in "8DX" the letter rules the
    // bare die out.
    const bool bareDie =
        m_style.bareDieFaces > 0 && peek() == U'D' && !isDigit(peek(1)) && !isLetter(peek(1));
    // A D that starts no die is left unread, and the rule above then fails on it. A number too
    // large to hold is added as an empty value instead of failing.
    if (!allowDice || peek() != U'D' || (!isDigit(peek(1)) && !bareDie)) {
        return expression.addNumber(*number);
    }
    ++m_pos;
    DiceTerm term;
    term.count = number->value_or(kCapped);
    term.faces = bareDie ? m_style.bareDieFaces : cappedDigits();
    // The suffix needs its number: "5D10KH" is not a command.
    if (const std::optional<DiceKeep> keeping = keep()) {
        if (!isDigit(peek())) {
            return std::nullopt;
        }
        term.keep = *keeping;
        term.keepCount = cappedDigits();
    }
    if (term.count < 1) {
        return std::nullopt;
    }
    return expression.addDice(term);
}

// When no suffix matches nothing has been consumed, so a term without one reads on from the same
// place.
std::optional<DiceKeep> DiceParser::keep() {
    if (take(U"KH")) {
        return DiceKeep::Highest;
    }
    if (take(U"KL")) {
        return DiceKeep::Lowest;
    }
    if (take(U"DH")) {
        return DiceKeep::DropHighest;
    }
    if (take(U"DL")) {
        return DiceKeep::DropLowest;
    }
    return std::nullopt;
}

} // namespace

std::optional<DiceCommand> parseDiceCommand(const DiceCommandText& text,
                                            const GeneralRollStyle& style) {
    return DiceParser(text, style).command();
}

} // namespace tablelink
