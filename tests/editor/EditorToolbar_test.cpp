#include "EditorFixture.h"

#include <QToolBar>

// Every big button shows a glyph beside its caption.
TEST_F(EditorFixture, BigButtonsHaveGlyphsBesideTheirCaptions)
{
    const QList<QToolButton *> buttons = Frame->TbToolbar2->findChildren<QToolButton *>();
    int seen = 0;
    for (QToolButton *b : buttons) {
        if (b->objectName().isEmpty() || b->text().isEmpty())
            continue; // the toolbar's own extension button
        ++seen;
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << b->objectName().toStdString();
    }
    EXPECT_GE(seen, 20);
}
