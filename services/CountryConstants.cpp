/*
 * Backs the country lookups with lists and turns money amounts into short labels. The two country
 * lists are written separately and joined by position into the code-to-sprite map, so both must
 * keep the same order and length. Each table is a function-local static, filled at its first use.
 */
#include "services/CountryConstants.h"

#include <cmath>

#include "engine/core/Format.h"

namespace Utilities {

const std::vector<std::string>& CountryConstants::CountryCodeList() {
    static const std::vector<std::string> list = {CountryCodeStrUS, CountryCodeStrFR, CountryCodeStrDE,
                                                  CountryCodeStrUK, CountryCodeStrES, CountryCodeStrBR,
                                                  CountryCodeStrAU, CountryCodeStrBE, CountryCodeStrNO};
    return list;
}

const std::vector<int>& CountryConstants::FlagSpriteIndexList() {
    static const std::vector<int> list = {FlagSpriteIndexUS, FlagSpriteIndexFR, FlagSpriteIndexDE,
                                          FlagSpriteIndexUK, FlagSpriteIndexES, FlagSpriteIndexBR,
                                          FlagSpriteIndexAU, FlagSpriteIndexBE, FlagSpriteIndexNO};
    return list;
}

const std::map<std::string, int>& CountryConstants::CountryCodeSpriteIndexDict() {
    static const std::map<std::string, int> dict = [] {
        std::map<std::string, int> d;
        for (size_t i = 0; i < CountryCodeList().size(); ++i) d.emplace(CountryCodeList()[i], FlagSpriteIndexList()[i]);
        return d;
    }();
    return dict;
}

std::string DollarUnitAdjustment::ConvertToLabelWithUnit(float currentValue, int decimalPoints) {
    constexpr int lastUnit = int(std::size(_unitNames)) - 1;
    int i = 0;
    // A negative amount never enters the loop, so -5000 keeps its size and gets no unit.
    while (currentValue >= 1000.0f && i < lastUnit) {
        currentValue /= 1000.0f;
        ++i;
    }
    // Flooring instead of rounding turns 999999 into 999.99K (999.999 × 100 floored to 99999),
    // never into 1000K.
    const float f = std::pow(10.0f, float(decimalPoints));
    currentValue = std::floor(currentValue * f) / f;
    return Engine::ToString(currentValue) + _unitNames[i];
}

}  // namespace Utilities
