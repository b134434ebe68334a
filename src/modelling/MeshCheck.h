#pragma once
// The test a mesh must pass before and after a Boolean operation, and the texts with which the
// operation names a failed test or its own failure.
#include <QString>
#include <cstdint>
#include <functional>

class Obj;

// 0 passes; 1 coincident vertices; 2 an edge not shared by exactly two faces; 3 a vertex no
// face uses; 4 a vertex index out of range; 5 a face that uses a vertex twice.
using MeshCheck = uint8_t;

// 1 the operation failed, 4 the result would be empty, 5 the result fails the mesh test,
// 6 texture coordinates of new vertices were not computable.
using BoolError = int;

// The first test the mesh fails, else 0; exact positions, the mesh unchanged.
MeshCheck ValidateClosedMesh(const Obj &mesh);

// "Объект A: ..." (which 0) or "Объект B: ..." (which 1), translated.
QString MeshErrorText(MeshCheck check, int which);
QString BooleanErrorText(BoolError code);
QString CompositeObjectText();

using MessageSink = std::function<void(const QString &)>;
void ShowMeshError(MeshCheck check, int which, const MessageSink &show);
void ShowBooleanError(BoolError code, const MessageSink &show);
