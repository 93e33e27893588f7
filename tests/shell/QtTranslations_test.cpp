#include "shell/ProgramEntry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

// Qt's standard dialogs speak the program's language once its translations are loaded.
TEST(QtTranslations, StandardButtonsAndTheFileChooserAreChinese)
{
    std::unique_ptr<QTranslator> qt(InstallQtTranslations());
    ASSERT_NE(qt, nullptr) << "qtbase_zh_CN.qm is not installed (qt6-translations-l10n)";
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const struct {
        QMessageBox::StandardButton Button;
        const char *Text;
    } expected[] = {{QMessageBox::Yes, "是(&Y)"}, {QMessageBox::No, "否(&N)"}, {QMessageBox::Cancel, "取消"}};
    for (const auto &e : expected)
        EXPECT_EQ(box.button(e.Button)->text(), QString::fromUtf8(e.Text));
    // The file chooser's own labels.
    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = chooser.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), "Look in:");
    EXPECT_TRUE(lookIn->text().contains(QChar(0x67E5))) << lookIn->text().toStdString(); // 查
    // Its type column, which Qt's translation leaves in English.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
    for (QTranslator *t : qt->findChildren<QTranslator *>())
        QCoreApplication::removeTranslator(t);
    QCoreApplication::removeTranslator(qt.get());
}
