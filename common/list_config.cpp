// Decoding and encoding of the configuration record at its fixed offsets.
#include "list_config.h"

#include "record.h"

void DecodeListConfig(const std::uint8_t* bytes, ListConfig& config) {
    GetText(bytes, 0, config.BannerFile);
    GetText(bytes, 51, config.OutputList);
    GetText(bytes, 102, config.NewFilesList);
    config.NewFilesDays = GetI16(bytes, 153);
    GetText(bytes, 155, config.TopList);
    config.TopEntries = GetI16(bytes, 206);
    config.MinSecurity = GetI16(bytes, 208);
    GetText(bytes, 210, config.FileGroups);
    GetText(bytes, 261, config.AreaNumbers);
}

void EncodeListConfig(const ListConfig& config, std::uint8_t* bytes) {
    PutText(bytes, 0, config.BannerFile);
    PutText(bytes, 51, config.OutputList);
    PutText(bytes, 102, config.NewFilesList);
    PutI16(bytes, 153, config.NewFilesDays);
    PutText(bytes, 155, config.TopList);
    PutI16(bytes, 206, config.TopEntries);
    PutI16(bytes, 208, config.MinSecurity);
    PutText(bytes, 210, config.FileGroups);
    PutText(bytes, 261, config.AreaNumbers);
}
