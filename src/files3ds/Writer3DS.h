#pragma once
// Writer of 3D Studio model files (.3ds) from one multi-part object: one named triangle mesh
// per part (vertices with Y and Z exchanged back, faces with edge visibility, material groups,
// mapping coordinates) and one material entry per entry of the object's material table.
// Colours, percentages and smoothing groups are not written.
#include <QByteArray>
#include <QString>

class shkaf;

// The file's bytes. A part with more than 65,535 vertices or faces, or a face that names a
// vertex outside its part, cannot be stored in the format's 16-bit fields: NkError.
QByteArray Write3DS(const shkaf &object);
// Writes the object into the file (created or truncated). A refused object, and a file that
// cannot be opened or written, throw NkError with a message for the user; the file is then
// left as it was.
void Save3DS(const shkaf &object, const QString &fileName);
