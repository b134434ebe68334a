#pragma once
// The typed commands of the wall-creation frame: a keyword with one or two numbers, or a bare
// number. Numbers take ',' (the program's decimal separator) or '.', and a word with anything
// after its number is no number: such a line is no command.
#include <QString>
#include <cstdint>

// Command kinds.
enum : int32_t { WallCommandNone = 0, WallCommandLength = 2, WallCommandOffset = 3, WallCommandLengthAngle = 4,
                 WallCommandNumber = 10 };

// The next blank-separated word from position on, upper-cased; empty at the end. The position
// is left after the word. Only the blank (character 32) separates words.
QString NextToken(const QString &text, int &position);
// Sets kind and the values the command gives (millimetres, degrees); the values it does not
// give are left as the caller set them.
void ParseWallCommand(const QString &text, int32_t &kind, float &value1, float &value2);
