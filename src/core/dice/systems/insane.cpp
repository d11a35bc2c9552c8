// Insane: no dice command of its own (its random tables are the rulebook's prose); general rolls of
// two six-sided dice are judged for special and fumble, with this game's texts.

#include "core/dice/game_system.h"

namespace tablelink::systems {

namespace {

class Insane final : public GameSystem {
public:
    std::string_view id() const override { return "Insane"; }
    std::string_view displayName() const override { return "インセイン"; }
    std::string_view helpText() const override {
        return "インセイン (Insane) のダイスコマンド\n"
               "2D6>=目標値  判定 (12 でスペシャル、2 でファンブル)\n"
               "2D6>=?  目標値がわからないときもスペシャルとファンブルを判定します\n"
               "D66  小さい目が先 (D66A と同じ)\n"
               "先頭に S でシークレットダイス (S2D6>=5)。一般のダイスコマンドも使えます";
    }
    bool beginsWithKeyword(std::string_view) const override { return false; }
    std::optional<SystemRoll> roll(std::string_view, DiceSource&) const override {
        return std::nullopt;
    }
    GeneralRollStyle generalRolls() const override {
        GeneralRollStyle style;
        style.sortedSums = true;
        style.sortedEachDie = true;
        style.unknownTarget = true;
        style.d66Ascending = true;
        style.twoSixes = TwoDiceJudgement{"ファンブル(判定失敗。山札から【狂気】を1枚獲得)",
                                          "スペシャル(判定成功。【生命力】1点か【正気度】1点回復)"};
        return style;
    }
};

} // namespace

const GameSystem& insane() {
    static const Insane system;
    return system;
}

} // namespace tablelink::systems
