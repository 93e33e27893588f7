#include "shell/AboutWindow.h"
#include "shell/MainPanel.h"
#include "shell/ProductInfo.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class AboutWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(Home.filePath("data")));
        Panel = std::make_unique<TMainPanel>();
        Panel->ShellOpenHook = [this](const QString &url) {
            Opened << url;
            return true;
        };
    }
    QTemporaryDir Home;
    std::unique_ptr<TMainPanel> Panel;
    QStringList Opened;
};

QString Colour(const QLabel *l)
{
    return l->styleSheet();
}

} // namespace

TEST_F(AboutWindow, ShowsTheVersionAtItsSize)
{
    TAboutWindow about(Panel.get());
    about.show();
    EXPECT_EQ(about.windowTitle(), "关于");
    EXPECT_EQ(about.VersionLabel->text(), QStringLiteral("版本 ") + QString::fromLatin1(kProductVersion));
    EXPECT_EQ(about.size(), QSize(324, 256));
    EXPECT_EQ(about.LblWebsite->text(), QString::fromLatin1(kHomePageAddress));
}

TEST_F(AboutWindow, LinksTurnBlueUnderThePointerAndOpenTheirAddresses)
{
    TAboutWindow about(Panel.get());
    about.show();
    for (QLabel *l : {about.LblWebsite, about.LblEmail}) {
        EXPECT_TRUE(Colour(l).contains("black"));
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(l, &enter);
        EXPECT_TRUE(Colour(l).contains("blue"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(l, &leave);
        EXPECT_TRUE(Colour(l).contains("black"));
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(l, &up);
    }
    about.BntHome->click();
    EXPECT_EQ(Opened, (QStringList{QString::fromLatin1(kHomePageAddress),
                                   QStringLiteral("mailto:") + QString::fromLatin1(kSupportMailAddress),
                                   QString::fromLatin1(kHomePageAddress)}));
}

TEST_F(AboutWindow, EnterAndEscCloseItWhereverTheFocusIs)
{
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        TAboutWindow about(Panel.get());
        QTimer::singleShot(0, &about, [&about, key] {
            about.BntHome->setFocus();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(about.BntHome, &press);
        });
        about.exec();
        EXPECT_FALSE(about.isVisible()) << key;
        EXPECT_TRUE(Opened.isEmpty()) << "Enter on the home button closes, it does not open the page";
    }
}

TEST_F(AboutWindow, PanelCommandKeepsThePanelBusyMeanwhile)
{
    bool busy = false;
    QTimer::singleShot(50, [&] {
        busy = Panel->Busy;
        if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            w->reject();
    });
    Panel->AboutMenu->trigger();
    EXPECT_TRUE(busy);
    EXPECT_FALSE(Panel->Busy);
}
