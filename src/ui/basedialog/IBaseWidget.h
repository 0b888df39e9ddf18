#pragma once

// A widget whose texts can be re-applied in the current language.
class IBaseWidget {
public:
    virtual void retranslate() = 0;

protected:
    ~IBaseWidget() = default;
};
