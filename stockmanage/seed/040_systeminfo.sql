-- Parameter defaults of a new account set. Row 1 (start year) is absent on
-- purpose: its presence marks a started account set, and the start writes it
-- together with rows 2 to 5, 15 and 50 (replacing the defaults below).
-- Row 42 is inverted: '0' allows negative stock after confirmation.

INSERT INTO tblSystemInfo (fTypeId, fName, fValue, fDescription) VALUES
    (2, '账套启用期间', '1', '账套启用期间'),
    (3, '期间数', '12', '期间数'),
    (4, '当前年份', '0', '当前年份'),
    (5, '当前期间', '1', '当前期间'),
    (7, '单据编号可以修改', '0', '1:单据编号可以修改'),
    (8, '数量小数点位数', '2', '数量小数点位数'),
    (14, '初始化结束', '0', '1:初始化已结束'),
    (15, '账套名称', '', '账套名称'),
    (19, '是否自动填加断号', '0', '是否自动填加断号'),
    (20, '启动时是否显示库存预警信息', '0', '启动时是否显示库存预警信息'),
    (30, '单价小数位', '6', '单价小数位'),
    (31, '采购入库单取采购价', '0', '采购入库单取采购价'),
    (34, '出库单取入库价', '0', '出库单取入库价'),
    (42, '允许负库存', '0', '允许负库存'),
    (43, '税率', '17', '税率'),
    (50, '账套期间', '0', '账套期间');
