#pragma once

#include <string>

#include "copy_engine/RunOptions.h"

namespace velbrook {

// What the copy engine sees of the window: the controls it reads and writes,
// and the message loop.
class RunView {
public:
    virtual ~RunView() = default;
    virtual std::string SourceFolderText() = 0;       // lblFolder
    virtual std::string DestinationFolderText() = 0;  // lblFolder2
    virtual std::string ExclusionText() = 0;          // txtException
    virtual int ProcessOnMemoryIndex() = 0;           // cmbProcessOnMemory, -1 for none
    virtual RunOptions Options() = 0;                 // the Options dialog's choices
    virtual void SetStatus(const std::string& text) = 0;
    virtual void RepaintStatus() = 0;
    virtual void SetFreeSpace(const std::string& text) = 0;
    // Lets the window handle pending clicks and repaints.
    virtual void Yield() = 0;
};

}  // namespace velbrook
