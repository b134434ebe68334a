#include "dimensions/SizeStyle.h"

#include "dimensions/DimensionBase.h"
#include "framework/IniFile.h"
#include "project/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace Dimensions {

QByteArray TSettingsSizeBaze::ToBytes() const
{
    return QByteArray(reinterpret_cast<const char *>(this), Size);
}

bool TSettingsSizeBaze::FromBytes(const QByteArray &bytes)
{
    if (bytes.size() != Size) return false;
    std::memcpy(static_cast<void *>(this), bytes.constData(), Size);
    // The face name ends at its zero: a record without one keeps 31 of its bytes.
    Text.lfFaceName[sizeof Text.lfFaceName - 1] = 0;
    return true;
}

TSettingsSizeBaze StyleFromBase(const TSizeBaze &base)
{
    TSettingsSizeBaze s;
    s.Text = base.DefaultFormat;
    s.ArrowWidth = float(base.ArrowWidth);
    s.ArrowHeight = float(base.ArrowHeight);
    s.Precision = base.Precision;
    s.SnapFlags = int16_t(base.SnapFlags);
    return s;
}

void StyleToBase(const TSettingsSizeBaze &style, TSizeBaze &base)
{
    base.DefaultFormat = style.Text;
    base.ArrowWidth = style.ArrowWidth;
    base.ArrowHeight = style.ArrowHeight;
    // Arrows and texts are made again with the new style.
    base.RefreshView(-1);
    base.SetPrecision(style.Precision);
    base.SetSnapFlags(uint16_t(style.SnapFlags & 0xFFFF));
    base.NeedsRender = true;
}

namespace {
// The automatic-sizes switch lives in settings.ini beside the style file, for both bases.
QString SizeStyleIniOf(const QString &styleFile) { return QFileInfo(styleFile).dir().filePath(QStringLiteral("settings.ini")); }
const QString SizeStyleIniSection = QStringLiteral("SIZEBAZE"), SizeStyleIniKey = QStringLiteral("IsAutoSize");
}

void LoadSettings(TSizeBaze &base, const QString &fileName)
{
    base.SettingsFile = fileName;
    base.AutoSize = TIniFile(SizeStyleIniOf(fileName)).ReadBool(SizeStyleIniSection, SizeStyleIniKey, base.AutoSize);
    QFile file(fileName);
    TSettingsSizeBaze style;
    // Read one byte more than a record: a longer file is as damaged as a shorter one.
    if (file.open(QIODevice::ReadOnly) && style.FromBytes(file.read(TSettingsSizeBaze::Size + 1))) StyleToBase(style, base);
    base.SettingsImage = StyleFromBase(base).ToBytes();
    base.SettingsAutoSize = base.AutoSize;
}

bool SaveSettings(TSizeBaze &base, const QString &fileName)
{
    Project::TSafeFileWriter writer;
    const QByteArray image = StyleFromBase(base).ToBytes();
    const bool saved = writer.Write(fileName, image) == Project::TSafeFileWriter::TResult::Saved;
    TIniFile(SizeStyleIniOf(fileName)).WriteBool(SizeStyleIniSection, SizeStyleIniKey, base.AutoSize);
    base.SettingsImage = image;
    base.SettingsAutoSize = base.AutoSize;
    return saved;
}

bool SettingsSaved(const TSizeBaze &base)
{
    return base.SettingsImage == StyleFromBase(base).ToBytes() && base.SettingsAutoSize == base.AutoSize;
}

}
