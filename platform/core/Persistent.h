#pragma once

class TFiler;

// Base of every object that takes part in stored properties and in Assign.
class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;

    // Copies Source's content into this object. Objects that cannot take
    // Source's kind leave themselves unchanged.
    virtual void Assign(const TPersistent* source);

    // Declares the object's stored properties to Filer (see TFiler).
    virtual void DefineProperties(TFiler& filer);
};
