#pragma once
// How a texture lies on the selected objects: size along U and V in millimetres, offset in
// percent and rotation in degrees, written at once into the texture state of every node and
// material pair whose object is selected. "1x1" fits one repeat over the object's largest and
// middle dimension, ":2" and "x2" halve and double the sizes.
#include "scene/TextureState.h"

#include <cstdint>
#include <functional>
#include <vector>

class CFurnitureNode;
class CFurnitureTree;
class CMyD3DApp;

namespace ViewTools {

enum class TTexField { SizeU, SizeV, MoveU, MoveV, Angle };

class TTexStateEdit {
public:
    struct NODEPART {
        CFurnitureNode *Node = nullptr;
        int32_t Part = 0;
    };
    CFurnitureTree *Tree = nullptr;
    CMyD3DApp *App = nullptr;
    std::vector<NODEPART> Pairs;
    // Shows a state in the frame's edits (the first pair added, the fitted sizes).
    std::function<void(const TEXTURESTATE &)> Show;

    // Adds the pair unless listed; the first pair of an empty list is shown. False without a tree.
    bool AddNodePart(CFurnitureNode *node, int32_t part);
    // One field of every selected pair's state (user units); renders. False without a tree or
    // an application.
    bool SetField(TTexField field, double value);
    // A positive factor divides the object's dimension, a negative one multiplies the present
    // size by its magnitude.
    bool FitTexture(double factorU, double factorV);
    // The state in user units.
    TEXTURESTATE Get(const NODEPART &pair) const;

private:
    bool Selected(const NODEPART &pair) const;
};

}
