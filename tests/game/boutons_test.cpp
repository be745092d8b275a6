// Button captions read against their buttons in the usual terminal palettes.
#include <gtest/gtest.h>

#include <cmath>

#include "message_box_reader.h"
#include "partie.h"

namespace vantelo::test {
namespace {

// The sixteen text-mode colours as xterm and a CGA adapter show them.
constexpr uint32_t kXterm[16] = {0x000000, 0x0000EE, 0x00CD00, 0x00CDCD, 0xCD0000, 0xCD00CD, 0xCDCD00, 0xE5E5E5,
                                 0x7F7F7F, 0x5C5CFF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
constexpr uint32_t kCga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

double luminance(uint32_t rgb) {
    auto channel = [](uint32_t v) {
        const double c = double(v & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

// The WCAG contrast ratio of a cell's colours, the lower of the two palettes'.
double contraste(uint8_t attribute) {
    double worst = 21;
    for (const uint32_t* palette : {kXterm, kCga}) {
        const double a = luminance(palette[platform::foreOf(attribute)]);
        const double b = luminance(palette[platform::backOf(attribute)]);
        worst = std::min(worst, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
    }
    return worst;
}

struct Legende {
    std::vector<platform::Cell> cellules;  // the caption's cells, left to right
    int lettre = -1;                       // the access letter's among them
};

// A button's caption as the screen shows it: its middle row inside the ends, less the
// blanks around the text.
Legende legende(const Partie& p, const platform::Control& c) {
    Legende l;
    const auto r = c.screenRect();
    const int y = r.y + r.h / 2;
    int debut = r.x + 1, fin = r.x + r.w - 2;
    while (debut <= fin && p.cellule(debut, y).ch == ' ') ++debut;
    while (fin >= debut && p.cellule(fin, y).ch == ' ') --fin;
    for (int x = debut; x <= fin; ++x) l.cellules.push_back(p.cellule(x, y));
    c.shownCaption(&l.lettre);
    return l;
}

TEST(Boutons, EveryCaptionReadsAgainstItsButtonAndDisabledOnesAreDimmer) {
    Partie p;
    int boutons = 0;
    for (auto& up : p.f.Vantelo.controls()) {
        platform::Control& c = *up;
        if (c.kind != platform::Kind::CommandButton) continue;
        ++boutons;
        const std::string nom = c.name + (c.Index ? std::to_string(c.Index) : "");
        const int16_t avant = c.Enabled;
        c.Enabled = platform::True;
        p.f.Vantelo.Refresh();
        const Legende actif = legende(p, c);
        c.Enabled = platform::False;
        p.f.Vantelo.Refresh();
        const Legende inactif = legende(p, c);
        c.Enabled = avant;
        ASSERT_EQ(actif.cellules.size(), c.shownCaption().size()) << nom;
        ASSERT_EQ(inactif.cellules.size(), c.shownCaption().size()) << nom;
        ASSERT_GE(actif.lettre, 0) << nom;
        for (std::size_t i = 0; i < actif.cellules.size(); ++i) {
            const uint8_t a = actif.cellules[i].attr, d = inactif.cellules[i].attr;
            EXPECT_EQ(platform::backOf(a), c.BackColor) << nom;
            EXPECT_GE(contraste(a), 4.5) << nom << " letter " << i;
            EXPECT_GE(contraste(d), 2.0) << nom << " disabled, letter " << i;
            for (const uint32_t* palette : {kXterm, kCga}) {
                auto eclat = [&](uint8_t at) { return luminance(palette[platform::foreOf(at)]); };
                // Dimmer: nearer the button's own brightness than the enabled caption.
                const double fond = luminance(palette[c.BackColor]);
                EXPECT_LT(std::abs(eclat(d) - fond), std::abs(eclat(a) - fond)) << nom << " letter " << i;
            }
        }
        // The access letter stands out from the rest of the caption, and only while enabled.
        for (std::size_t i = 0; i < actif.cellules.size(); ++i) {
            if (int(i) == actif.lettre || actif.cellules[i].ch == ' ') continue;
            EXPECT_NE(actif.cellules[i].attr, actif.cellules[std::size_t(actif.lettre)].attr) << nom;
            EXPECT_EQ(inactif.cellules[i].attr, inactif.cellules[std::size_t(actif.lettre)].attr) << nom;
        }
    }
    EXPECT_EQ(boutons, 15);

    // The "OK" of a message box.
    std::vector<platform::Cell> ok;
    p.hl.onStarved = [&](platform::HeadlessBackend& h) {
        const auto boite = platform::test::readMessageBox(h.screen());
        ASSERT_TRUE(boite);
        for (int x = boite->ok.x + 1; x < boite->ok.x + boite->ok.w - 1; ++x)
            if (h.screen().at(x, boite->ok.y).ch != ' ') ok.push_back(h.screen().at(x, boite->ok.y));
        h.key(platform::Key::Enter);
    };
    p.hl.alt('r');
    p.traiter();
    ASSERT_EQ(ok.size(), 2u);
    for (const platform::Cell& cell : ok) EXPECT_GE(contraste(cell.attr), 4.5);
}

}  // namespace
}  // namespace vantelo::test
