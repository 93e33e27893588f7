#include "shell/PanelSkins.h"

#include "shell/KorvexUtils.h"

#include <QApplication>

TSkinChoice SkinOfNumber(int skinNo, TColor customColor)
{
    switch (skinNo) {
    case 2:
        return {TSkinTheme::Office11Adaptive, {}, {}};
    case 3:
        return {TSkinTheme::Dream, {}, {}};
    case 4:
        return {TSkinTheme::OfficeC, ColorFromTColor(clYellow), ColorFromTColor(clGreen)};
    case 5:
        if (customColor == clYellow)
            return {TSkinTheme::OfficeC, ColorFromTColor(clYellow), ColorFromTColor(clGreen)};
        return {TSkinTheme::OfficeC, ColorFromTColor(customColor), ColorFromTColor(clGray)};
    default:
        return {TSkinTheme::Athen, {}, {}};
    }
}

namespace {

struct TSkinColors {
    QColor Face, Edge, Hover, HoverEdge, Pressed, MenuBack, MenuSelect, Text, Title;
};

TSkinColors ColorsOf(const TSkinChoice &s)
{
    switch (s.Theme) {
    case TSkinTheme::Office11Adaptive:
        return {QColor(196, 219, 249), QColor(59, 97, 156), QColor(255, 238, 194), QColor(0, 0, 128),
                QColor(254, 128, 62), QColor(246, 246, 246), QColor(255, 238, 194), QColor(0, 0, 0),
                QColor(89, 135, 214)};
    case TSkinTheme::Dream:
        return {QColor(229, 229, 234), QColor(140, 140, 150), QColor(255, 255, 255), QColor(110, 110, 125),
                QColor(200, 200, 210), QColor(250, 250, 252), QColor(215, 220, 232), QColor(0, 0, 0),
                QColor(160, 162, 175)};
    case TSkinTheme::OfficeC: {
        const QColor base = s.Base.isValid() ? s.Base : QColor(255, 255, 0);
        const QColor second = s.Second.isValid() ? s.Second : QColor(0, 128, 0);
        return {base.lighter(160), second, base.lighter(130), second.darker(120), base, QColor(252, 252, 250),
                base.lighter(140), QColor(0, 0, 0), base};
    }
    case TSkinTheme::Athen:
    default:
        return {QColor(236, 233, 216), QColor(172, 168, 153), QColor(193, 210, 238), QColor(49, 106, 197),
                QColor(152, 181, 226), QColor(252, 252, 249), QColor(193, 210, 238), QColor(0, 0, 0),
                QColor(110, 130, 160)};
    }
}

} // namespace

QString SkinStyleSheet(const TSkinChoice &skin)
{
    const TSkinColors c = ColorsOf(skin);
    auto n = [](const QColor &q) { return q.name(); };
    return QStringLiteral(
               "#TBDock1, #TbToolbar2 { background: %1; }"
               "#Panel1 { background: %9; }"
               "#TbToolbar2 QToolButton { border: 1px solid transparent; background: transparent; padding: 0; margin: 0; }"
               "#TbToolbar2 QToolButton:hover { border: 1px solid %4; background: %3; }"
               "#TbToolbar2 QToolButton:pressed { border: 1px solid %4; background: %5; }"
               "#TbToolbar2 QToolButton:disabled { background: transparent; }"
               "#TbToolbar2 QToolButton::menu-indicator { subcontrol-position: right center; width: 7px; }"
               // The split button's drop-down part: without its own rules a styled button
               // paints it as a black block.
               "#TbToolbar2 QToolButton[popupMode=\"1\"] { padding-right: 13px; }"
               "#TbToolbar2 QToolButton::menu-button { border: 1px solid transparent; background: transparent; width: 12px; }"
               "#TbToolbar2 QToolButton::menu-button:hover { border: 1px solid %4; background: %3; }"
               "#TbToolbar2 QToolButton::menu-arrow { image: url(:/editor/MenuArrow.svg); width: 7px; height: 7px; }"
               "#TbToolbar2 QFrame { color: %2; }"
               "QMenu { background: %6; border: 1px solid %2; color: %8; }"
               "QMenu::item { padding: 3px 22px 3px 26px; }"
               "QMenu::item:selected { background: %7; border: 1px solid %4; color: %8; }"
               "QMenu::item:disabled { color: #9a9a9a; }"
               "QMenu::separator { height: 1px; background: %2; margin: 3px 4px 3px 26px; }")
        .arg(n(c.Face), n(c.Edge), n(c.Hover), n(c.HoverEdge), n(c.Pressed), n(c.MenuBack), n(c.MenuSelect),
             n(c.Text), n(c.Title));
}

void ApplySkinToApplication(const TSkinChoice &skin)
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(SkinStyleSheet(skin));
}
