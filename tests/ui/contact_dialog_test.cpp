/*
 * Tests ContactUsDialog through children found by object name. The copy tests route
 * dialogServices().infoToast into a list and put known text on the clipboard first, so a copy
 * shows up as a changed clipboard plus one toast. The website tests make UrlCatcher the desktop
 * URL handler for four schemes, so a click on the site button is recorded instead of opening a
 * browser. They then check the button's text and which addresses were handed over.
 */
#include "ui/dialogs/ContactUsDialog.h"
#include "ui/dialogs/DialogServices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Catches what the dialog hands to the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed over, in order.
    QList<QUrl> opened;

public slots:
    // QDesktopServices::setUrlHandler invokes the handler by the method name "open" with a QUrl,
    // so this must stay a slot with that name and signature.
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

// The fields are email, QQ value, QQ group value and website, matching the labels and buttons that
// the tests press.
apifox::ContactUs contacts(const std::string& website = "https://orvane.example/")
{
    return {"help@orvane.example", "10001", "20002", website};
}

class ContactCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogServices().infoToast = [this](const QString& text) { toasts.append(text); };
        // Seeding the clipboard with "before" lets tests that copy nothing see it unchanged.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // The hook's lambda captures this fixture, so it is cleared before the fixture is destroyed.
    void TearDown() override { dialogServices().infoToast = nullptr; }

    QString clipboard() const { return QGuiApplication::clipboard()->text(); }

    QWidget parent;
    // Declared after parent, the dialog is built after it and destroyed before it, so it has left
    // parent's children by the time parent deletes them.
    ContactUsDialog dialog{contacts(), &parent};
    QStringList toasts;
};

TEST_F(ContactCopy, LeftPressOnAValueCopiesItAndConfirms)
{
    QTest::mouseClick(dialog.findChild<QLabel*>(QStringLiteral("lblQQ")), Qt::LeftButton);
    EXPECT_EQ(clipboard(), QStringLiteral("10001"));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("复制成功")});
}

TEST_F(ContactCopy, RightPressCopiesNothing)
{
    QTest::mouseClick(dialog.findChild<QLabel*>(QStringLiteral("lblEmail")), Qt::RightButton);
    EXPECT_EQ(clipboard(), QStringLiteral("before"));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ContactCopy, CopyButtonCopiesItsValue)
{
    dialog.findChild<QToolButton*>(QStringLiteral("tbCopyQQGroup"))->click();
    EXPECT_EQ(clipboard(), QStringLiteral("20002"));
    EXPECT_EQ(toasts.size(), 1);
}

// A contact the service left empty: nothing to copy, so nothing is said to be copied.
TEST_F(ContactCopy, AnEmptyValueCopiesNothingAndSaysNothing)
{
    // The dialog gets an empty QQ value: its copy button is disabled and a press on its label
    // leaves the clipboard and toasts untouched, while the group button stays enabled.
    ContactUsDialog withoutQQ({"help@orvane.example", "", "20002", "https://orvane.example/"}, &parent);
    EXPECT_FALSE(withoutQQ.findChild<QToolButton*>(QStringLiteral("tbCopyQQ"))->isEnabled());
    EXPECT_TRUE(withoutQQ.findChild<QToolButton*>(QStringLiteral("tbCopyQQGroup"))->isEnabled());
    QTest::mouseClick(withoutQQ.findChild<QLabel*>(QStringLiteral("lblQQ")), Qt::LeftButton);
    EXPECT_EQ(clipboard(), QStringLiteral("before"));
    EXPECT_TRUE(toasts.isEmpty());
}

struct SiteCase {
    const char* name;
    std::string website;
    bool opened;
};

class WebSiteTable : public ::testing::TestWithParam<SiteCase> {
protected:
    void SetUp() override
    {
        // Every scheme in the table goes to the catcher, so a file or ftp address that the dialog
        // wrongly opened would be recorded too.
        for (const char* scheme : {"http", "https", "file", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    void TearDown() override
    {
        // The handlers are unset because the catcher they point to is destroyed with the fixture.
        for (const char* scheme : {"http", "https", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    UrlCatcher catcher;
};

TEST_P(WebSiteTable, OpensOnlyWebAddressesExactlyAsDelivered)
{
    const SiteCase& c = GetParam();
    QWidget parent;
    ContactUsDialog dialog(contacts(c.website), &parent);
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("btnWebSite"));
    // What the button shows: a doubled "&" shows as one, a single one marks a shortcut.
    EXPECT_EQ(QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&")), QString::fromStdString(c.website));
    // An "&" in the address, as in the Ampersand case, must appear doubled so that it marks no
    // shortcut.
    EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty()) << "the address gave the button a shortcut";
    button->click();
    if (c.opened) {
        ASSERT_EQ(catcher.opened.size(), 1);
        // The address must be handed over exactly as the service delivered it.
        EXPECT_EQ(catcher.opened.first(), QUrl(QString::fromStdString(c.website)));
    } else {
        EXPECT_TRUE(catcher.opened.isEmpty());
    }
}

// Only the http and https rows are opened. The file, ftp and schemeless addresses are not.
INSTANTIATE_TEST_SUITE_P(
    ContactSites, WebSiteTable,
    ::testing::Values(SiteCase{"Https", "https://orvane.example/help?a=1", true},
                      SiteCase{"Http", "http://127.0.0.1:8080/", true},
                      SiteCase{"Ampersand", "https://orvane.example/help?a=1&b=2", true},
                      SiteCase{"LocalFile", "file:///etc/passwd", false},
                      SiteCase{"OtherScheme", "ftp://orvane.example/", false},
                      SiteCase{"NoScheme", "www.orvane.example", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "contact_dialog_test.moc"
