#pragma once

#include "Persistence/PhotoPreset.h"
#include "Persistence/PresetPayload.h"
#include "Shared/UI/WrappingLabel.h"

#include <QLocale>
#include <QString>
#include <QWidget>

class QLabel;

namespace Tessary {

// One row of the preset manager's list: a symbol ("photo.badge.checkmark" when the preset holds a
// logo, switched on or not; else "photo.on.rectangle"), the preset's whole name (wrapped onto as
// many lines as the row's width needs, inside a long word where it must) and below it a one-line
// summary of its settings in the secondary style. Texts are plain text; the row's height follows
// its width. GUI thread only.
class PresetRow : public QWidget
{
    Q_OBJECT

public:
    explicit PresetRow(const PhotoPreset &preset, QWidget *parent = nullptr);

    const PhotoPreset &preset() const { return m_preset; }
    QString systemImage() const;
    WrappingLabel *nameLabel() const { return m_name; }
    QLabel *summaryLabel() const { return m_summary; }

    // "120 px · caption · no logo · JPEG": the border width in the locale with 0 fraction digits
    // for pixels and 1 for percent (ties to even), its unit, whether there is a caption, whether
    // there is a logo, and the export format.
    static QString payloadSummary(const PresetPayload &payload, const QLocale &locale = QLocale());
    static QString systemImage(const PresetPayload &payload);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    PhotoPreset m_preset;
    QLabel *m_icon = nullptr;
    WrappingLabel *m_name = nullptr;
    QLabel *m_summary = nullptr;
    bool m_applyingColors = false;
};

} // namespace Tessary
