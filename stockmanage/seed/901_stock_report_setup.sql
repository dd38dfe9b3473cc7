-- Stock report library: its reports in the result-list and query-field setup (单据窗体信息设置).
-- Each report with query fields has a tblFindInfo row naming its view, and tblViewDesc describes the
-- view's columns that the setup offers; every field of the report's query fields is among them.

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES
    (3000, 'vDBTimeStock', '即时库存'),
    (3001, 'vYCLTimeStock', '原材料即时库存');

INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc, fFieldType) VALUES
    (3000, 'fStockIdNumber', '仓库代码', 0),
    (3000, 'fstockidname', '仓库名称', 0),
    (3000, 'fstockplaceidNumber', '库位代码', 0),
    (3000, 'fstockplaceidname', '库位名称', 0),
    (3000, 'fItemIdNumber', '物料代码', 0),
    (3000, 'fItemIdName', '物料名称', 0),
    (3000, 'fmodel', '规格型号', 0),
    (3000, 'fA', '内部编码', 0),
    (3000, 'fUnit', '计量单位', 0),
    (3000, 'fBatchno', '批次', 0),
    (3000, 'fsbname', '色别', 0),
    (3000, 'fsfname', '水份', 0),
    (3000, 'fdjname', '等级', 0),
    (3000, 'fMinQty', '最低库存', 1),
    (3000, 'fMaxQty', '最高库存', 1),
    (3000, 'fqty', '箱数', 1),
    (3000, 'fzs', '片数', 1),
    (3000, 'fweight', '平方', 1),
    (3000, 'fqty2', '数量', 1),
    (3000, 'famount', '金额', 1),
    (3001, 'fStockIdNumber', '仓库代码', 0),
    (3001, 'fstockidname', '仓库名称', 0),
    (3001, 'fstockplaceidNumber', '库位代码', 0),
    (3001, 'fstockplaceidname', '库位名称', 0),
    (3001, 'fItemIdNumber', '物料代码', 0),
    (3001, 'fItemIdName', '物料名称', 0),
    (3001, 'fmodel', '规格型号', 0),
    (3001, 'fA', '内部编码', 0),
    (3001, 'fUnit', '计量单位', 0),
    (3001, 'fBatchno', '批次', 0),
    (3001, 'fMinQty', '最低库存', 1),
    (3001, 'fMaxQty', '最高库存', 1),
    (3001, 'fQty2', '数量', 1),
    (3001, 'famount', '金额', 1);
