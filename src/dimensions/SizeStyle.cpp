#include "dimensions/SizeStyle.h"

#include "dimensions/SizeBaze.h"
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
    if (style.Precision >= 0) base.Precision = style.Precision;
    base.SnapFlags = uint16_t(style.SnapFlags & 0xFFFF);
    base.NeedsRender = true;
}

namespace {
// The automatic-sizes switch lives in settings.ini beside the style file, for both bases.
QString SizeStyleIniOf(const QString &styleFile) { return QFileInfo(styleFile).dir().filePath(QStringLiteral("settings.ini")); }
const QString SizeStyleIniSection = QStringLiteral("SIZEBAZE"), SizeStyleIniKey = QStringLiteral("IsAutoSize");
}

void LoadSettings(TSizeBaze &base, const QString &fileName)
{
    base.AutoSize = TIniFile(SizeStyleIniOf(fileName)).ReadBool(SizeStyleIniSection, SizeStyleIniKey, base.AutoSize);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return;
    TSettingsSizeBaze style;
    // Read one byte more than a record: a longer file is as damaged as a shorter one.
    if (style.FromBytes(file.read(TSettingsSizeBaze::Size + 1))) StyleToBase(style, base);
}

bool SaveSettings(const TSizeBaze &base, const QString &fileName)
{
    Project::TSafeFileWriter writer;
    const bool saved = writer.Write(fileName, StyleFromBase(base).ToBytes()) == Project::TSafeFileWriter::TResult::Saved;
    TIniFile(SizeStyleIniOf(fileName)).WriteBool(SizeStyleIniSection, SizeStyleIniKey, base.AutoSize);
    return saved;
}

}
