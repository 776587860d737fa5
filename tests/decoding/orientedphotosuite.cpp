// SPDX-License-Identifier: MIT
#include "orientedphotosuite.h"

#include "orientedphotos.h"
#include "picturedecoder.h"

using namespace tessik::decoding;

namespace tessik::test {

QImage storedPhotoPicture()
{
    return quarteredPicture(storedPhotoWidth, storedPhotoHeight);
}

void expectShownUpright(const QByteArray &bytes, const QString &name, int orientation)
{
    const DecodedPicture decoded = decodePictureBytes(bytes, name);
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    const bool sideways = orientation >= 5;
    EXPECT_EQ(decoded.value().size(),
              sideways ? QSize(storedPhotoHeight, storedPhotoWidth) : QSize(storedPhotoWidth, storedPhotoHeight));
    expectCornersShown(decoded.value().image, orientation);
}

void expectShownAsStored(const QByteArray &bytes, const QString &name)
{
    DecodeOptions options;
    options.autoRotate = false;
    const DecodedPicture decoded = decodePictureBytes(bytes, name, options);
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    EXPECT_EQ(decoded.value().size(), QSize(storedPhotoWidth, storedPhotoHeight));
    expectCornersShown(decoded.value().image, 1);
}

void PrintTo(const OrientedPhotoCase &c, std::ostream *out)
{
    *out << c.format.name << " of orientation " << c.orientation;
}

std::vector<OrientedPhotoCase> everyOrientationOf(std::initializer_list<OrientedFormat> formats)
{
    std::vector<OrientedPhotoCase> cases;
    for (const OrientedFormat &format : formats) {
        for (int orientation = 1; orientation <= 8; ++orientation)
            cases.push_back({ format, orientation });
    }
    return cases;
}

std::string orientedPhotoName(const ::testing::TestParamInfo<OrientedPhotoCase> &info)
{
    return info.param.format.name + std::to_string(info.param.orientation);
}

QByteArray OrientedPhoto::photo()
{
    const QByteArray bytes = GetParam().format.make(storedPhotoPicture(), GetParam().orientation, m_skip);
    if (bytes.isEmpty() && m_skip.isEmpty())
        ADD_FAILURE() << "no photo made, and no reason given";
    return bytes;
}

TEST_P(OrientedPhoto, IsTurnedOnceTheWayItsFileSays)
{
    const QByteArray bytes = photo();
    if (bytes.isEmpty())
        GTEST_SKIP() << m_skip.toStdString();
    expectShownUpright(bytes, QStringLiteral("photo"), GetParam().orientation);
}

TEST_P(OrientedPhoto, KeepsItsStoredPixelsWhenAsked)
{
    const QByteArray bytes = photo();
    if (bytes.isEmpty())
        GTEST_SKIP() << m_skip.toStdString();
    expectShownAsStored(bytes, QStringLiteral("photo"));
}

} // namespace tessik::test
