#pragma once
// Where the world reads its two options from. The program passes the
// settings file; headless runs and tests pass fixed values.

class IProfile {
public:
    virtual ~IProfile() = default;
    /// The integer stored under section/key, or fallback when there is none.
    virtual int GetInt(const char* section, const char* key, int fallback) const = 0;
};

/// A profile that answers every key with one value per option.
class CFixedProfile : public IProfile {
public:
    CFixedProfile(int renderFast, int gravity) : renderFast_(renderFast), useGravity_(gravity) {}
    int GetInt(const char* section, const char* key, int fallback) const override;

private:
    int renderFast_;
    int useGravity_;
};
