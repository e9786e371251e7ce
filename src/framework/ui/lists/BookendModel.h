#pragma once

#include "framework/data/WatcherModel.h"

namespace veldrane {

/// Fixed header and footer rows around a list of items. A view sees all three as one list; the operations that edit a
/// part count within that part.
class BookendModel final : public LazyViewDataProvider {
public:
    explicit BookendModel(Ref<WatcherModel> items = {});

    void addHeader(Value row) { _headers->append(std::move(row)); }
    void addFooter(Value row) { _footers->append(std::move(row)); }
    void removeHeader(int index) { _headers->remove(index); }
    void removeFooter(int index) { _footers->remove(index); }
    /// The template id that a header or footer without one is given when it is read.
    void setHeaderTemplate(Value templateId) { _header_template = std::move(templateId); }
    void setFooterTemplate(Value templateId) { _footer_template = std::move(templateId); }

    int headerCount() const { return _headers->count(); }
    int itemCount() const { return _table_model->count(); }
    int footerCount() const { return _footers->count(); }
    int footerStart() const { return headerCount() + itemCount() + 1; }

    void append(Value item) { _table_model->append(std::move(item)); }
    void insert(int index, Value item) { _table_model->insert(index, std::move(item)); }
    void update(int index, Value item) { _table_model->update(index, std::move(item)); }
    Value remove(int index) { return _table_model->remove(index); }
    /// These two leave the headers and footers alone.
    void setData(const Value& items) override { _table_model->setData(items); }
    void clear() override { _table_model->clear(); }

    Value getItem(int index) const override;
    int count() const override { return headerCount() + itemCount() + footerCount(); }
    bool modelUpdatesFirst() const override { return true; }
    void didUpdate(int index, const Value& item) override;
    void didInsert(int index, const Value& item) override;
    Value didRemove(int index) override;
    int countBeforeInsert() const override;
    int countBeforeRemove() const override;

private:
    struct Place {
        WatcherModel& part;
        int index;
    };

    Place _convertKey(int index) const;
    void forward(WatcherModel& part, std::function<int()> rowsBefore);

    Ref<WatcherModel> _headers = make<WatcherModel>();
    Ref<WatcherModel> _table_model;
    Ref<WatcherModel> _footers = make<WatcherModel>();
    Value _header_template, _footer_template;
    Connections _forwarding;
};

} // namespace veldrane
