#pragma once
// A frame-mould object's master (a profile with an optional insert). Nothing in the program makes
// or edits frame moulds: the class only gives the frame-mould page's lists their element type.
class TMasterFrameMold {
public:
    virtual ~TMasterFrameMold() = default;
};
