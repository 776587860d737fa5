// SPDX-License-Identifier: MIT
#pragma once

// A paint device that passes everything painted on it to another painter with antialiasing
// turned off, whatever the code painting asks for. Qt SVG's renderer turns antialiasing on
// for itself; drawn through this device, clip art keeps its exact colours and long runs of
// one colour, as the metafile player draws them. Given a budget (paintbudget.h), it counts what
// each primitive costs before passing it on, and passes nothing more once the budget is spent.

#include <QPaintDevice>
#include <QSize>

#include <memory>

class QPainter;
class QPaintEngine;

namespace tessik::platform {

class PaintBudget;

class AliasedPaintDevice final : public QPaintDevice
{
public:
    // Paints onto `target` (active, on a device of `size` pixels at 96 dpi) until destroyed.
    // `target` keeps its transform as the base of what is painted here; its state is restored
    // when painting here ends. `budget`, when given, must outlive the device.
    AliasedPaintDevice(QPainter &target, QSize size, PaintBudget *budget = nullptr);
    ~AliasedPaintDevice() override;
    AliasedPaintDevice(const AliasedPaintDevice &) = delete;
    AliasedPaintDevice &operator=(const AliasedPaintDevice &) = delete;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    std::unique_ptr<QPaintEngine> m_engine;
};

} // namespace tessik::platform
