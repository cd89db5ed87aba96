#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Tessary {

// An ICC colour profile as carried with an image: the raw bytes, the colour model the profile
// describes and a name for display. Value type; cheap to copy (QByteArray is shared).
class ColorProfile
{
public:
    enum class Model { rgb, gray, cmyk, other };

    ColorProfile() = default;
    ColorProfile(QByteArray icc, Model model, QString name);

    // Reads the model and the description tag from ICC bytes; nullopt for bytes lcms2 rejects.
    static std::optional<ColorProfile> fromIcc(const QByteArray &icc);

    // Profiles built from their standard definitions (sRGB IEC 61966-2.1; Display P3 with D65 white
    // and the sRGB transfer curve).
    static const ColorProfile &sRGB();
    static const ColorProfile &displayP3();

    const QByteArray &icc() const { return m_icc; }
    Model model() const { return m_model; }
    const QString &name() const { return m_name; }
    bool isValid() const { return !m_icc.isEmpty(); }

    // Same profile bytes.
    bool operator==(const ColorProfile &other) const { return m_icc == other.m_icc; }

private:
    QByteArray m_icc;
    Model m_model = Model::rgb;
    QString m_name;
};

} // namespace Tessary
