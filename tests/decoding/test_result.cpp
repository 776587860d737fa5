// SPDX-License-Identifier: MIT
// The result vocabulary every layer reports failures in, and the one rule that words them.

#include "result.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>

namespace {

using tessik::decoding::Failure;
using tessik::decoding::fileError;
using tessik::decoding::Result;

struct SentenceCase
{
    const char *verb;
    const char *path;
    const char *reason;
    const char *sentence;
};

// The sentences users and the golden outputs know, word for word.
const SentenceCase sentenceCases[] = {
    { "read", "x.bmp", "the file is truncated (pixel data ends after 12 of 40 rows)",
      "Cannot read \"x.bmp\": the file is truncated (pixel data ends after 12 of 40 rows)." },
    { "write", "out/page.htm", "the folder does not exist",
      "Cannot write \"out/page.htm\": the folder does not exist." },
    // A reason that ends its own sentence is not given a second full stop.
    { "read", "a b.wmf", "it ends early.", "Cannot read \"a b.wmf\": it ends early." },
    { "read", "standard input", "the file is empty", "Cannot read \"standard input\": the file is empty." },
    { "read", "e.png", "", "Cannot read \"e.png\": " },
    // Quotes and non-ASCII text in the name are kept as they are.
    { "read", "\xc3\xa9t\xc3\xa9 \"1\".gif", "it is not a picture",
      "Cannot read \"\xc3\xa9t\xc3\xa9 \"1\".gif\": it is not a picture." },
};

TEST(FailureMessage, NamesTheFileAndEndsTheReasonWithOneFullStop)
{
    for (const SentenceCase &c : sentenceCases) {
        const QString verb = QString::fromUtf8(c.verb);
        const QString path = QString::fromUtf8(c.path);
        const QString reason = QString::fromUtf8(c.reason);
        const QString expected = QString::fromUtf8(c.sentence);
        EXPECT_EQ(fileError(verb, path, reason), expected) << c.sentence;
        EXPECT_EQ(Failure::refused(reason).about(verb, path).message(), expected) << c.sentence;
    }
}

TEST(FailureMessage, AFailureNamingNoFileIsItsReasonAsItIs)
{
    const QString sentence = QStringLiteral("At this scale the picture \"p.png\" is 0 x 0 pixels.");
    const Failure failure = Failure::noMemory(sentence);
    EXPECT_EQ(failure.message(), sentence);
    EXPECT_EQ(failure.reason(), sentence);
}

TEST(FailureMessage, AFailureKeepsTheFirstFileItIsAbout)
{
    // An embedded picture's failure named for it stays so when the file holding it is named.
    const Failure inner
        = Failure::refused(QStringLiteral("it is damaged")).about(QStringLiteral("read"), QStringLiteral("inner.png"));
    const Failure outer = inner.about(QStringLiteral("write"), QStringLiteral("outer.htm"));
    EXPECT_EQ(outer.message(), QStringLiteral("Cannot read \"inner.png\": it is damaged."));
    // The reason stays the phrase, whatever file it is about.
    EXPECT_EQ(outer.reason(), QStringLiteral("it is damaged"));
}

TEST(FailureKind, IsKeptWhereverTheFailureGoes)
{
    struct KindCase
    {
        Failure failure;
        Failure::Kind kind;
        bool noMemory;
        bool stopped;
    };
    const KindCase cases[] = {
        { Failure::refused(QStringLiteral("r")), Failure::Kind::Refused, false, false },
        { Failure::noMemory(QStringLiteral("m")), Failure::Kind::NoMemory, true, false },
        { Failure::io(QStringLiteral("i")), Failure::Kind::Io, false, false },
        { Failure::stopped(), Failure::Kind::Stopped, false, true },
        { Failure(Failure::Kind::NoMemory, QStringLiteral("n")), Failure::Kind::NoMemory, true, false },
    };
    for (const KindCase &c : cases) {
        for (const Failure &f : { c.failure, c.failure.about(QStringLiteral("read"), QStringLiteral("f")) }) {
            EXPECT_EQ(f.kind(), c.kind) << f.message().toStdString();
            EXPECT_EQ(f.isNoMemory(), c.noMemory) << f.message().toStdString();
            EXPECT_EQ(f.isStopped(), c.stopped) << f.message().toStdString();
        }
    }
    // The words say nothing of the kind: a reason that reads like a want of memory is not one.
    EXPECT_FALSE(Failure::refused(QStringLiteral("there is not enough memory to decode the picture")).isNoMemory());
    EXPECT_TRUE(Failure::noMemory(QStringLiteral("the canvas is too large")).isNoMemory());
}

TEST(Result, HoldsTheValueOrTheFailureAndNeverBoth)
{
    Result<int> good(7);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 7);
    EXPECT_THROW((void)good.failure(), std::bad_variant_access);

    const Result<int> bad(Failure::io(QStringLiteral("the file cannot be read (Input/output error)")));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.failure().kind(), Failure::Kind::Io);
    EXPECT_EQ(bad.failure().reason(), QStringLiteral("the file cannot be read (Input/output error)"));
    EXPECT_THROW((void)bad.value(), std::bad_variant_access);
}

TEST(Result, AValueThatCannotBeCopiedIsMovedOut)
{
    Result<std::unique_ptr<int>> held(std::make_unique<int>(42));
    ASSERT_TRUE(held.ok());
    held.value() = std::make_unique<int>(43);
    const std::unique_ptr<int> taken = std::move(held).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 43);

    // A value of the same type as a failure's text is still a value.
    const Result<QString> text(QStringLiteral("the file does not exist"));
    EXPECT_TRUE(text.ok());
    EXPECT_EQ(text.value(), QStringLiteral("the file does not exist"));
}

} // namespace
