/*
 * Evaluates an arithmetic text in one pass by recursive descent. The four reading steps call one
 * another from the loosest binding to the tightest, sum, product, signedOperand, operand, and
 * operand returns to sum for a bracket, so "2+3*4" is 14. They share one position, which each
 * moves past what it has read. A missing value, be it from bad syntax, a zero divisor or an
 * overflow, passes up through every level and makes the whole result none.
 */
#include "core/dice/integer_expr.h"

#include "core/base/checked_math.h"

namespace tablelink {

namespace {

// Each open bracket adds a round of four nested calls, so this bounds the stack a long row of '('
// can use.
constexpr int kMaxNesting = 100;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Rounds up by rounding the negated quotient down: for 7/2, -7 by 2 goes down to -4, which gives
// 4. The lowest 64-bit number has no negation and so gives none.
std::optional<std::int64_t> ceilDivide(std::int64_t a, std::int64_t b) {
    const std::optional<std::int64_t> negated = checkedNegate(a);
    if (!negated)
        return std::nullopt;
    const std::optional<std::int64_t> down = checkedFloorDivide(*negated, b);
    return down ? checkedNegate(*down) : std::nullopt;
}

// Halves away from zero: the quotient of |a| + |b|/2 by |b|, with the sign of a/b.
std::optional<std::int64_t> nearestDivide(std::int64_t a, std::int64_t b) {
    const bool negative = (a < 0) != (b < 0);
    const std::optional<std::int64_t> absA = a < 0 ? checkedNegate(a) : a;
    const std::optional<std::int64_t> absB = b < 0 ? checkedNegate(b) : b;
    if (!absA || !absB)
        return std::nullopt;
    const std::int64_t quotient = *absA / *absB;
    const std::int64_t rest = *absA % *absB;
    // Asks whether twice the rest reaches the divisor, without a doubling that could overflow. 7/2
    // has quotient 3 and rest 1, and 1 >= 2-1 rounds it to 4; 7/3 has rest 1, and 1 >= 3-1 fails,
    // so it stays 2.
    const std::int64_t rounded = rest >= *absB - rest ? quotient + 1 : quotient;
    return negative ? -rounded : rounded;
}

class ExprReader {
public:
    explicit ExprReader(std::string_view text) : m_text(text) {}

    // Text left over after a valid sum spoils the result: "2+3)" stops before the ')' and gives
    // none.
    std::optional<std::int64_t> whole() {
        const std::optional<std::int64_t> value = sum();
        return value && m_pos == m_text.size() ? value : std::nullopt;
    }

private:
    // The '\0' past the end matches no operator, digit or letter, so the callers need no check of
    // their own for the end.
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    bool take(char c) {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    std::optional<std::int64_t> sum();
    std::optional<std::int64_t> product();
    std::optional<std::int64_t> signedOperand();
    std::optional<std::int64_t> operand();

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_nesting = 0;
};

// The loop folds from the left: "10-4-3" is 3, not 9.
std::optional<std::int64_t> ExprReader::sum() {
    std::optional<std::int64_t> left = product();
    while (left) {
        if (take('+')) {
            const std::optional<std::int64_t> right = product();
            left = right ? checkedAdd(*left, *right) : std::nullopt;
        } else if (take('-')) {
            const std::optional<std::int64_t> right = product();
            left = right ? checkedSubtract(*left, *right) : std::nullopt;
        } else {
            break;
        }
    }
    return left;
}

std::optional<std::int64_t> ExprReader::product() {
    std::optional<std::int64_t> left = signedOperand();
    while (left) {
        if (take('*')) {
            const std::optional<std::int64_t> right = signedOperand();
            left = right ? checkedMultiply(*left, *right) : std::nullopt;
        } else if (take('/')) {
            const std::optional<std::int64_t> right = signedOperand();
            // The zero check must come before the division, since nearestDivide uses the plain /
            // and %.
            if (!right || *right == 0)
                return std::nullopt;
            if (take('U') || take('C'))
                left = ceilDivide(*left, *right);
            else if (take('R'))
                left = nearestDivide(*left, *right);
            else {
                // An F changes nothing, as rounding down is the default, but it has to be consumed
                // or whole() would find text left over.
                take('F');
                left = checkedFloorDivide(*left, *right);
            }
        } else {
            break;
        }
    }
    return left;
}

std::optional<std::int64_t> ExprReader::signedOperand() {
    bool negative = false;
    while (peek() == '+' || peek() == '-') {
        negative ^= peek() == '-';
        ++m_pos;
    }
    const std::optional<std::int64_t> value = operand();
    if (!value)
        return std::nullopt;
    return negative ? checkedNegate(*value) : value;
}

std::optional<std::int64_t> ExprReader::operand() {
    if (take('(')) {
        // Leaving without lowering the count is harmless, because a none from here ends the whole
        // reading.
        if (++m_nesting > kMaxNesting)
            return std::nullopt;
        const std::optional<std::int64_t> inner = sum();
        --m_nesting;
        return inner && take(')') ? inner : std::nullopt;
    }
    if (!isDigit(peek()))
        return std::nullopt;
    std::optional<std::int64_t> value = 0;
    // After an overflow the remaining digits are still consumed, while the value stays none.
    while (isDigit(peek())) {
        if (value) {
            const std::optional<std::int64_t> tens = checkedMultiply(*value, 10);
            value = tens ? checkedAdd(*tens, peek() - '0') : std::nullopt;
        }
        ++m_pos;
    }
    return value;
}

} // namespace

std::optional<std::int64_t> evaluateIntegerExpr(std::string_view text) {
    return ExprReader(text).whole();
}

// Checks characters, not grammar: "5+" and an empty text pass here and still have no value in
// evaluateIntegerExpr.
bool isPlainExprText(std::string_view text) {
    for (const char c : text) {
        if (!isDigit(c) && c != '+' && c != '-' && c != '*' && c != '/' && c != 'C' && c != 'U' &&
            c != 'R' && c != 'F')
            return false;
    }
    return true;
}

} // namespace tablelink
