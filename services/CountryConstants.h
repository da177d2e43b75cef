#pragma once
// Country codes with the index of each country's flag in the flag sprite sheet.
// The United Kingdom is "UK" (the code the sprite sheet uses), not the ISO "GB".
#include <map>
#include <string>
#include <vector>

namespace Utilities {

struct CountryConstants {
    static constexpr const char* CountryCodeStrUS = "US";
    static constexpr const char* CountryCodeStrFR = "FR";
    static constexpr const char* CountryCodeStrDE = "DE";
    static constexpr const char* CountryCodeStrUK = "UK";
    static constexpr const char* CountryCodeStrES = "ES";
    static constexpr const char* CountryCodeStrBR = "BR";
    static constexpr const char* CountryCodeStrAU = "AU";
    static constexpr const char* CountryCodeStrBE = "BE";
    static constexpr const char* CountryCodeStrNO = "NO";

    static constexpr int FlagSpriteIndexUS = 271;
    static constexpr int FlagSpriteIndexFR = 81;
    static constexpr int FlagSpriteIndexDE = 89;
    static constexpr int FlagSpriteIndexUK = 112;
    static constexpr int FlagSpriteIndexES = 102;
    static constexpr int FlagSpriteIndexBR = 62;
    static constexpr int FlagSpriteIndexAU = 44;
    static constexpr int FlagSpriteIndexBE = 51;
    static constexpr int FlagSpriteIndexNO = 65;

    // Built once, on first use.
    static const std::vector<std::string>& CountryCodeList();
    static const std::vector<int>& FlagSpriteIndexList();
    static const std::map<std::string, int>& CountryCodeSpriteIndexDict();
};

// Money amounts shortened with a unit: 1234.5 -> "1.23K".
struct DollarUnitAdjustment {
    static constexpr const char* _unitNames[] = {"", "K", "M", "B", "T"};
    // Divides by 1000 while the value is at least 1000 (up to "T"), truncates to
    // `decimalPoints` decimals toward minus infinity (single precision) and
    // prints the shortest text ('.' as the separator) followed by the unit.
    static std::string ConvertToLabelWithUnit(float currentValue, int decimalPoints = 2);
};

}  // namespace Utilities
