// SPDX-License-Identifier: GPL-3.0-or-later
// Named character references: those of HTML 4 plus "apos", looked up
// without regard to case. Where a capital and a small form of a name exist,
// the small form's character wins.
#include "xml/XmlEntities.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <string_view>
#include <utility>

namespace xmlentities {
namespace {

// One row as written in the list below: the name with its case, and the character it stands for.
struct Entry {
    const char* name;
    char32_t code;
};

// clang-format off
constexpr Entry kEntries[] = {
    // Markup-significant and special characters.
    {"quot", 34}, {"amp", 38}, {"apos", 39}, {"lt", 60}, {"gt", 62},
    {"OElig", 338}, {"oelig", 339}, {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376},
    {"circ", 710}, {"tilde", 732}, {"ensp", 8194}, {"emsp", 8195}, {"thinsp", 8201},
    {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207}, {"ndash", 8211},
    {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220},
    {"rdquo", 8221}, {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225}, {"permil", 8240},
    {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro", 8364},
    // Latin-1.
    {"nbsp", 160}, {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164},
    {"yen", 165}, {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169},
    {"ordf", 170}, {"laquo", 171}, {"not", 172}, {"shy", 173}, {"reg", 174},
    {"macr", 175}, {"deg", 176}, {"plusmn", 177}, {"sup2", 178}, {"sup3", 179},
    {"acute", 180}, {"micro", 181}, {"para", 182}, {"middot", 183}, {"cedil", 184},
    {"sup1", 185}, {"ordm", 186}, {"raquo", 187}, {"frac14", 188}, {"frac12", 189},
    {"frac34", 190}, {"iquest", 191}, {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194},
    {"Atilde", 195}, {"Auml", 196}, {"Aring", 197}, {"AElig", 198}, {"Ccedil", 199},
    {"Egrave", 200}, {"Eacute", 201}, {"Ecirc", 202}, {"Euml", 203}, {"Igrave", 204},
    {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207}, {"ETH", 208}, {"Ntilde", 209},
    {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213}, {"Ouml", 214},
    {"times", 215}, {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219},
    {"Uuml", 220}, {"Yacute", 221}, {"THORN", 222}, {"szlig", 223}, {"agrave", 224},
    {"aacute", 225}, {"acirc", 226}, {"atilde", 227}, {"auml", 228}, {"aring", 229},
    {"aelig", 230}, {"ccedil", 231}, {"egrave", 232}, {"eacute", 233}, {"ecirc", 234},
    {"euml", 235}, {"igrave", 236}, {"iacute", 237}, {"icirc", 238}, {"iuml", 239},
    {"eth", 240}, {"ntilde", 241}, {"ograve", 242}, {"oacute", 243}, {"ocirc", 244},
    {"otilde", 245}, {"ouml", 246}, {"divide", 247}, {"oslash", 248}, {"ugrave", 249},
    {"uacute", 250}, {"ucirc", 251}, {"uuml", 252}, {"yacute", 253}, {"thorn", 254},
    {"yuml", 255},
    // Symbols and Greek letters.
    {"fnof", 402}, {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916},
    {"Epsilon", 917}, {"Zeta", 918}, {"Eta", 919}, {"Theta", 920}, {"Iota", 921},
    {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924}, {"Nu", 925}, {"Xi", 926},
    {"Omicron", 927}, {"Pi", 928}, {"Rho", 929}, {"Sigma", 931}, {"Tau", 932},
    {"Upsilon", 933}, {"Phi", 934}, {"Chi", 935}, {"Psi", 936}, {"Omega", 937},
    {"alpha", 945}, {"beta", 946}, {"gamma", 947}, {"delta", 948}, {"epsilon", 949},
    {"zeta", 950}, {"eta", 951}, {"theta", 952}, {"iota", 953}, {"kappa", 954},
    {"lambda", 955}, {"mu", 956}, {"nu", 957}, {"xi", 958}, {"omicron", 959},
    {"pi", 960}, {"rho", 961}, {"sigmaf", 962}, {"sigma", 963}, {"tau", 964},
    {"upsilon", 965}, {"phi", 966}, {"chi", 967}, {"psi", 968}, {"omega", 969},
    {"thetasym", 977}, {"upsih", 978}, {"piv", 982}, {"bull", 8226}, {"hellip", 8230},
    {"prime", 8242}, {"Prime", 8243}, {"oline", 8254}, {"frasl", 8260}, {"weierp", 8472},
    {"image", 8465}, {"real", 8476}, {"trade", 8482}, {"alefsym", 8501}, {"larr", 8592},
    {"uarr", 8593}, {"rarr", 8594}, {"darr", 8595}, {"harr", 8596}, {"crarr", 8629},
    {"lArr", 8656}, {"uArr", 8657}, {"rArr", 8658}, {"dArr", 8659}, {"hArr", 8660},
    {"forall", 8704}, {"part", 8706}, {"exist", 8707}, {"empty", 8709}, {"nabla", 8711},
    {"isin", 8712}, {"notin", 8713}, {"ni", 8715}, {"prod", 8719}, {"sum", 8721},
    {"minus", 8722}, {"lowast", 8727}, {"radic", 8730}, {"prop", 8733}, {"infin", 8734},
    {"ang", 8736}, {"and", 8743}, {"or", 8744}, {"cap", 8745}, {"cup", 8746},
    {"int", 8747}, {"there4", 8756}, {"sim", 8764}, {"cong", 8773}, {"asymp", 8776},
    {"ne", 8800}, {"equiv", 8801}, {"le", 8804}, {"ge", 8805}, {"sub", 8834},
    {"sup", 8835}, {"nsub", 8836}, {"sube", 8838}, {"supe", 8839}, {"oplus", 8853},
    {"otimes", 8855}, {"perp", 8869}, {"sdot", 8901}, {"lceil", 8968}, {"rceil", 8969},
    {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001}, {"rang", 9002}, {"loz", 9674},
    {"spades", 9824}, {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830},
};
// clang-format on

bool isSmallForm(const char* name) {
    // Any letter A to Z makes the name a capital form. Names of small letters and digits only,
    // such as "sup2", count as small forms.
    for (const char* p = name; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            return false;
    return true;
}

// Lower-cased name -> character, sorted for binary search.
struct Table {
    // One row per name folded to small letters. The keys are unique, because the forms of a name
    // that fold alike share a row.
    std::vector<std::pair<std::string, char32_t>> rows;
    Table() {
        // Each name is folded and then searched for among the rows built so far. For example,
        // "Alpha" (913) comes first and adds ("alpha", 913); "alpha" (945) then finds that row
        // and, being a small form, sets it to 945. "dagger" (8224) comes before "Dagger" (8225),
        // and since "Dagger" is not a small form its row keeps 8224.
        for (const Entry& e : kEntries) {
            std::string key(e.name);
            for (char& c : key)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            auto it = std::find_if(rows.begin(), rows.end(),
                                   [&](const auto& r) { return r.first == key; });
            if (it == rows.end())
                rows.emplace_back(std::move(key), e.code);
            else if (isSmallForm(e.name))
                it->second = e.code;
        }
        // Pairs sort by key first, and the keys are unique, so the code never decides the order.
        // The lower_bound in Lookup relies on this order.
        std::sort(rows.begin(), rows.end());
    }
};

// The table is built on the first call only. A function-local static is initialised once, even
// when calls race from several threads.
const Table& table() {
    static const Table t;
    return t;
}

} // namespace

// This counts the folded names, which is fewer than the entries in kEntries because capital and
// small forms share a row.
std::size_t Count() {
    return table().rows.size();
}

char32_t Lookup(const wchar_t* name, std::size_t length) {
    // The five of XML itself, as they are written, without the search.
    auto is = [&](const wchar_t* w, std::size_t n) {
        // A hit needs equal lengths and equal characters, compared as written, with no folding.
        return length == n && std::char_traits<wchar_t>::compare(name, w, n) == 0;
    };
    // These five answer before the table is built or searched. A capitalised form such as "LT"
    // still reaches the table, where it folds to "lt" and gives the same 60.
    if (is(L"lt", 2))
        return 60;
    if (is(L"gt", 2))
        return 62;
    if (is(L"amp", 3))
        return 38;
    if (is(L"quot", 4))
        return 34;
    if (is(L"apos", 4))
        return 39;
    // No name in the table is longer than this.
    constexpr std::size_t kLongest = 16;
    // Zero means no such name. The bound also keeps the copy below inside key.
    if (length == 0 || length > kLongest)
        return 0;
    char key[kLongest];
    // Only A to Z are folded. Any character outside printable ASCII (0x21 to 0x7E) ends the lookup
    // with 0, so a wide character is never narrowed to a char that could match some other key.
    for (std::size_t i = 0; i < length; ++i) {
        wchar_t c = name[i];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c < 0x21 || c > 0x7E)
            return 0;
        key[i] = static_cast<char>(c);
    }
    // key has no terminating null; the view carries the length.
    const std::string_view k(key, length);
    const auto& rows = table().rows;
    // Rows are compared as views, so the search allocates nothing. It yields the first row whose
    // key is not less than k.
    auto it = std::lower_bound(rows.begin(), rows.end(), k, [](const auto& r, std::string_view x) {
        return std::string_view(r.first) < x;
    });
    // That row is only where k would stand, so an exact key is required. For example, "alp" lands
    // on "alpha" and returns 0.
    if (it == rows.end() || it->first != k)
        return 0;
    // No entry has code 0, so 0 stays free to mean that the name is unknown.
    return it->second;
}

} // namespace xmlentities
