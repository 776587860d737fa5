// SPDX-License-Identifier: MIT
// The canvas filled while its picture is decoded row by row holds exactly the canvas built
// from the picture decoded whole, at every size; the pictures a row decoder must leave to the
// whole-picture decoder get none; a picture failing in its rows fails the canvas.

#include "picturedecoder.h"
#include "raster/rowdecoder.h"
#include "rowpictures.h"
#include "streamedcanvas.h"
#include "workingpicture.h"

#include <gtest/gtest.h>

#include <cstring>

using tessik::decoding::DecodeOptions;
using tessik::decoding::openRowDecoder;
using tessik::inputs::StreamedCanvas;

namespace {

DecodeOptions rotating(bool autoRotate)
{
    DecodeOptions options;
    options.autoRotate = autoRotate;
    return options;
}

TEST(StreamedCanvas, RowDecodersOpenExactlyWhereTheirRowsAreTheWholeDecodersRows)
{
    for (const tessik::test::RowPicture &picture : tessik::test::rowPictures()) {
        SCOPED_TRACE(picture.name.toStdString());
        for (const bool autoRotate : { true, false })
            EXPECT_EQ(openRowDecoder(picture.bytes, rotating(autoRotate)) != nullptr, picture.rowByRow(autoRotate))
                << (autoRotate ? "turned" : "as stored");
    }
}

// Every size class: the picture's own, smaller (rows and columns skipped), larger (rows and
// columns repeated), and squeezed one way only.
TEST(StreamedCanvas, EqualsTheCanvasOfTheWholePictureAtEverySize)
{
    int compared = 0;
    for (const bool autoRotate : { true, false }) {
        for (const tessik::test::RowPicture &picture : tessik::test::rowPictures()) {
            if (picture.fails)
                continue;
            SCOPED_TRACE(picture.name.toStdString() + (autoRotate ? " turned" : " as stored"));
            const tessik::decoding::DecodedPicture whole
                = tessik::decoding::decodePictureBytes(picture.bytes, picture.name, rotating(autoRotate));
            ASSERT_TRUE(whole.ok()) << whole.errorMessage().toStdString();
            const QSize natural = whole.value().size();
            for (const QSize size :
                 { natural, natural / 3, natural * 5 / 2, QSize(natural.width(), 7), QSize(3, natural.height() * 2) }) {
                std::unique_ptr<StreamedCanvas> streamed
                    = StreamedCanvas::start(openRowDecoder(picture.bytes, rotating(autoRotate)), size);
                if (!picture.rowByRow(autoRotate)) {
                    EXPECT_EQ(streamed, nullptr);
                    continue;
                }
                ASSERT_NE(streamed, nullptr);
                const tessik::inputs::CanvasResult built
                    = tessik::inputs::buildCanvas(whole.value().image, size, picture.name);
                ASSERT_TRUE(built.ok()) << built.errorMessage().toStdString();
                ASSERT_TRUE(streamed->waitForRows(size_t(size.height())));
                const tessik::Canvas a = streamed->view();
                const tessik::Canvas b = built.value().canvas.view();
                ASSERT_EQ(a.width, b.width);
                ASSERT_EQ(a.height, b.height);
                for (size_t y = 0; y < a.height; ++y)
                    ASSERT_EQ(std::memcmp(a.row(y), b.row(y), a.width * 4), 0) << "row " << y << " of " << a.height;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
}

TEST(StreamedCanvas, APictureFailingInItsRowsFailsTheCanvasAsItFailsDecodedWhole)
{
    int failing = 0;
    for (const tessik::test::RowPicture &picture : tessik::test::rowPictures()) {
        if (!picture.fails || !picture.rowByRow(true))
            continue;
        SCOPED_TRACE(picture.name.toStdString());
        EXPECT_FALSE(tessik::decoding::decodePictureBytes(picture.bytes, picture.name).ok());
        std::unique_ptr<StreamedCanvas> streamed = StreamedCanvas::start(openRowDecoder(picture.bytes), QSize(64, 48));
        ASSERT_NE(streamed, nullptr);
        // Some rows may come before the damage; the last never does.
        EXPECT_FALSE(streamed->waitForRows(48));
        ++failing;
    }
    EXPECT_GT(failing, 0);
}

// A canvas let go before its picture is decoded stops the decoding rather than waiting for it.
TEST(StreamedCanvas, LettingGoEarlyEndsTheDecoding)
{
    for (const tessik::test::RowPicture &picture : tessik::test::rowPictures()) {
        if (!picture.rowByRow(true) || picture.fails)
            continue;
        SCOPED_TRACE(picture.name.toStdString());
        std::unique_ptr<StreamedCanvas> streamed = StreamedCanvas::start(openRowDecoder(picture.bytes), QSize(50, 40));
        ASSERT_NE(streamed, nullptr);
        EXPECT_TRUE(streamed->waitForRows(1));
        streamed.reset();
    }
}

} // namespace
