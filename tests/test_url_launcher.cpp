#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

#include "async_helpers.h"
#include "util/uiutil.h"
#include "url_launcher.h"

using orbelin::launchUrl;
using orbelin::platform::canOpenUrl;
using orbelin::platform::UrlLauncher;
using orbelin::test::awaitTask;

namespace {

// Records what would have been opened; answers as the system would.
class UrlLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UrlLauncher::instance().setOpenerForTesting([this](const QUrl &url) {
            if (throws)
                throw std::runtime_error("handler crashed");
            opened.append(url.toString(QUrl::FullyEncoded));
            return systemAnswer;
        });
    }
    void TearDown() override { UrlLauncher::instance().setOpenerForTesting({}); }

    QStringList opened;
    bool systemAnswer = true;
    bool throws = false;
};

} // namespace

TEST(CanOpenUrl, OnlyWebPagesAndMailLinks)
{
    struct Case {
        const char *url;
        bool openable;
    };
    const Case cases[] = {
        {"https://pub.kestrix.example/packages/material_design_icons_kestrix", true},
        {"http://kestrix.example", true},
        {"HTTPS://KESTRIX.EXAMPLE/Path", true},
        {"mailto:support@kestrix.example?subject=Orbelin%201.1.0", true},
        {"mailto:support@kestrix.example?subject=Hi&body=Text&cc=a@b.example&bcc=c@d.example", true},
        {"mailto:support@kestrix.example?Subject=Hi", true},
        // A mail link may fill in a new mail, not pick up files or headers.
        {"mailto:a@b.example?attach=/home/user/.ssh/id_rsa", false},
        {"mailto:a@b.example?subject=x&attachment=/etc/passwd", false},
        {"mailto:a@b.example?ATTACH=/etc/passwd", false},
        {"mailto:a@b.example?%61ttach=/etc/passwd", false},
        {"mailto:a@b.example?in-reply-to=x", false},
        // A user name in front of the host hides where the link goes.
        {"https://bank.example@evil.example/", false},
        {"https://user:secret@kestrix.example/", false},
        // What a server's answer might slip in.
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://kestrix.example/x", false},
        {"tel:+100", false},
        {"itms-apps://apps.example/app/id1", false},
        {"market://details?id=x", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        // Malformed or empty.
        {"", false},
        {"kestrix.example", false},
        {"https://", false},
        {"https:///no-host", false},
        {"mailto:", false},
        {"https://exa mple.com/", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(canOpenUrl(QString::fromUtf8(c.url)), c.openable) << c.url;
    // Links from outside the app: the web ones only.
    for (const Case &c : cases) {
        const QString url = QString::fromUtf8(c.url);
        EXPECT_EQ(orbelin::platform::isWebUrl(url), c.openable && !url.startsWith(QLatin1String("mailto:")))
            << c.url;
    }
}

TEST_F(UrlLauncherTest, OpensWhatItCanAndNothingElse)
{
    awaitTask(launchUrl(QStringLiteral("https://pub.kestrix.example/packages/x")));
    awaitTask(launchUrl(QStringLiteral("mailto:support@kestrix.example?subject=Orbelin%20Feedback")));
    awaitTask(launchUrl(QStringLiteral("file:///etc/passwd")));
    awaitTask(launchUrl(QStringLiteral("javascript:alert(1)")));
    awaitTask(launchUrl(QString()));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://pub.kestrix.example/packages/x"),
                                   QStringLiteral("mailto:support@kestrix.example?subject=Orbelin%20Feedback")}));
}

TEST_F(UrlLauncherTest, FailuresAreDroppedSilently)
{
    // The system refuses, or its handler blows up: launchUrl still completes
    // normally and says nothing.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    systemAnswer = false;
    EXPECT_NO_THROW(awaitTask(launchUrl(QStringLiteral("https://kestrix.example/a"))));
    throws = true;
    EXPECT_NO_THROW(awaitTask(launchUrl(QStringLiteral("https://kestrix.example/b"))));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://kestrix.example/a")});

    // The launcher itself does report the refusal to whoever asks it directly.
    throws = false;
    EXPECT_THROW(awaitTask(UrlLauncher::instance().launch(QStringLiteral("https://kestrix.example/c"))),
                 orbelin::platform::UrlLaunchError);
    EXPECT_THROW(awaitTask(UrlLauncher::instance().launch(QStringLiteral("file:///etc/passwd"))),
                 orbelin::platform::UrlLaunchError);
}
