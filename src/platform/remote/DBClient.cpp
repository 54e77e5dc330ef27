/*
 * Fills a data set from a provider of the application server. InternalInitFieldDefs asks the
 * connection's server object for the provider's packet with one call, ProviderRead. It checks that
 * the packet has the shape [field names, records], keeps the records in fPacket and builds one
 * field definition per name from that column's values. InternalLoadRecords then hands the kept
 * records to the data set, so it finds records only after InternalInitFieldDefs has filled
 * fPacket. The property setters run CheckInactive outside loading. A free notification clears the
 * server pointer when that connection is freed.
 */
#include "platform/remote/DBClient.h"

#include "platform/core/SysUtils.h"
#include "platform/forms/DfmReader.h"

namespace plat {

namespace {

// The field type a provider column's values ask for: the first value that is not null decides;
// a column of nulls is text.
TFieldType ColumnType(const std::vector<std::vector<Variant>>& rows, size_t column) {
    // Rows shorter than the column are skipped. Null and empty values are passed over, so a column
    // of null, 5, 7 becomes ftInteger.
    for (const auto& r : rows) {
        if (column >= r.size()) continue;
        const Variant& v = r[column];
        if (v.IsNull() || v.IsEmpty()) continue;
        switch (v.VarType()) {
            case varSmallint:
            case varByte:
            case varInteger: return ftInteger;
            case varDouble: return ftFloat;
            case varDate: return ftDateTime;
            case varBoolean: return ftBoolean;
            case varString:
            case varOleStr: return ftString;
            // Any other variant type, such as a nested array, gives ftUnknown, which
            // InternalInitFieldDefs rejects with an error naming the field.
            default: return ftUnknown;
        }
    }
    // Also reached when there are no records at all, so every field of an empty answer is a string
    // field.
    return ftString;
}

// The elements of a one-dimensional array in order.
std::vector<Variant> Elements(const Variant& a) {
    std::vector<Variant> out;
    // Reads from the array's own low bound: with low bound 1 and count 3 the result is a[1], a[2],
    // a[3].
    const int low = a.LowBound(1), count = a.ElementCount(1);
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(a[low + i]);
    return out;
}

// A two-dimensional array is not a list here, so a packet built as a matrix is rejected.
bool IsList(const Variant& v) { return v.IsArray() && v.DimCount() == 1; }

}  // namespace

PLAT_REGISTER_CLASS(TClientDataSet, TDataSet) {
    b.Property("ProviderName", &TClientDataSet::ProviderName, &TClientDataSet::SetProviderName);
    b.Property("RemoteServer", &TClientDataSet::RemoteServer, &TClientDataSet::SetRemoteServer);
}

PLAT_REGISTER_CLASS(TwwClientDataSet, TClientDataSet) {}

TClientDataSet::TClientDataSet(TComponent* owner) : TDataSet(owner) {}
TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::SetRemoteServer(TSocketConnection* server) {
    if (server == fRemoteServer) return;
    // While a description is read, properties arrive before the data set can be active, so the
    // check is skipped then.
    if (!IsLoading()) CheckInactive();
    if (fRemoteServer) fRemoteServer->RemoveFreeNotification(this);
    fRemoteServer = server;
    // The free notification makes Notification clear fRemoteServer when that connection is freed.
    if (fRemoteServer) fRemoteServer->FreeNotification(this);
}

void TClientDataSet::SetProviderName(const std::string& name) {
    if (name == fProviderName) return;
    if (!IsLoading()) CheckInactive();
    fProviderName = name;
}

void TClientDataSet::Notification(TComponent* c, TOperation op) {
    TDataSet::Notification(c, op);
    if (op == opRemove && c == fRemoteServer) fRemoteServer = nullptr;
}

// An integer Left or Top is taken as read and dropped. Anything else, including a non-integer
// Left, goes to the base class.
bool TClientDataSet::ReadDefinedProperty(const std::string& name, const TDfmValue& value) {
    // The place on the design surface, which non-visual components carry in descriptions.
    if (value.Kind == TDfmValueKind::Integer && (SameText(name, "Left") || SameText(name, "Top"))) return true;
    return TDataSet::ReadDefinedProperty(name, value);
}

void TClientDataSet::InternalInitFieldDefs() {
    // Cleared first, so records of an earlier open are never loaded again.
    fPacket.clear();
    // With neither a server nor a provider name, nothing is fetched and the FieldDefs already
    // defined stay.
    if (!fRemoteServer && fProviderName.empty()) return;
    if (!fRemoteServer)
        throw EDatabaseError(Name() + ": no remote server to read the provider \"" + fProviderName + "\" from");
    if (fProviderName.empty())
        throw EDatabaseError(Name() + ": no provider name; set ProviderName to a provider of " + fRemoteServer->Name());
    TAutoObjectPtr server = fRemoteServer->GetServer();
    const Variant packet = server->Call("ProviderRead", {Variant(fProviderName)});
    const std::string bad = Name() + ": the provider \"" + fProviderName + "\" answered no data packet ";
    if (!IsList(packet) || packet.ElementCount(1) != 2)
        throw EDatabaseError(bad + "(expected [field names, records])");
    // Both parts are taken relative to LowBound, so a packet based at 0 or at 1 reads alike.
    const Variant names = packet[packet.LowBound(1)];
    const Variant records = packet[packet.LowBound(1) + 1];
    if (!IsList(names) || !IsList(records)) throw EDatabaseError(bad + "(field names and records must be arrays)");
    std::vector<std::string> fieldNames;
    for (const Variant& n : Elements(names)) {
        if (!n.IsText() || n.AsString().empty()) throw EDatabaseError(bad + "(a field name is not a text)");
        fieldNames.push_back(n.AsString());
    }
    for (const Variant& r : Elements(records)) {
        if (!IsList(r)) throw EDatabaseError(bad + "(a record is not an array)");
        // Each record must match the names in width: three names and a record of two values fail
        // with "a record has 2 values for 3 fields".
        if (r.ElementCount(1) != static_cast<int>(fieldNames.size()))
            throw EDatabaseError(bad + "(a record has " + std::to_string(r.ElementCount(1)) + " values for " +
                                 std::to_string(fieldNames.size()) + " fields)");
        fPacket.push_back(Elements(r));
    }
    // The definitions are cleared only after the whole packet passed its checks, so a rejected
    // answer leaves the earlier FieldDefs in place.
    FieldDefs()->Clear();
    for (size_t i = 0; i < fieldNames.size(); ++i) {
        const TFieldType type = ColumnType(fPacket, i);
        if (type == ftUnknown)
            throw EDatabaseError(bad + "(field " + fieldNames[i] + " holds values no field can keep)");
        FieldDefs()->Add(fieldNames[i], type);
    }
}

void TClientDataSet::InternalLoadRecords() {
    auto packet = std::move(fPacket);
    // A moved-from vector is valid but unspecified, so clearing it makes sure a second call
    // appends nothing until the next InternalInitFieldDefs.
    fPacket.clear();
    for (auto& r : packet) AppendRecord(std::move(r));
}

}  // namespace plat
