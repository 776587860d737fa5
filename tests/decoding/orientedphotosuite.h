// SPDX-License-Identifier: MIT
#pragma once

// Photos that carry an orientation, in every format that can carry one: a photo of the
// quartered picture is turned the way up its file says, once, and kept as stored when asked.
// Each format's tests instantiate OrientedPhoto with the makers of their photos; the cases
// every one of them runs are in orientedphotosuite.cpp. The checks are there for tests of
// photos made in other ways too.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace tessik::test {

// The stored picture of every oriented photo: quarteredPicture(storedPhotoWidth, storedPhotoHeight).
constexpr int storedPhotoWidth = 64;
constexpr int storedPhotoHeight = 32;
QImage storedPhotoPicture();

// Expects `bytes`, decoded as a file named `name`, to be the stored picture the right way up as
// `orientation` says: of the turned size, every corner where it belongs.
void expectShownUpright(const QByteArray &bytes, const QString &name, int orientation);

// Expects `bytes`, decoded as a file named `name` without turning, to be the stored picture.
void expectShownAsStored(const QByteArray &bytes, const QString &name);

// The photo of `picture` that carries `orientation`; empty, with the reason in `why`, when it
// cannot be made here (a tool missing).
using OrientedPhotoMaker = QByteArray (*)(const QImage &picture, int orientation, QString &why);

struct OrientedFormat
{
    const char *name; // the case's name, before the orientation
    OrientedPhotoMaker make;
};

struct OrientedPhotoCase
{
    OrientedFormat format;
    int orientation;
};

void PrintTo(const OrientedPhotoCase &c, std::ostream *out);

// Each of `formats` with each of the eight orientations.
std::vector<OrientedPhotoCase> everyOrientationOf(std::initializer_list<OrientedFormat> formats);

// "jpeg6" for a JPEG of orientation 6.
std::string orientedPhotoName(const ::testing::TestParamInfo<OrientedPhotoCase> &info);

class OrientedPhoto : public ::testing::TestWithParam<OrientedPhotoCase>
{
protected:
    // The case's photo; empty, with the reason in m_skip, when it cannot be made.
    QByteArray photo();
    QString m_skip;
};

} // namespace tessik::test
