-- Extrusion dies: the base-data class 15 "模具" (icitem2, view vMJ) with its fields, and the die reports
-- of the trade report library: the die register's columns (600, from vMJ) and those of the die
-- detail's records (157 trials vMJ3, 158 nitriding vMJ4, 159 repairs vMJ5), which the result-list
-- setup edits through tblFindInfo and tblViewDesc, and the print templates of 206 模具使用情况表,
-- 207 模具领用表 and 600 模具信息表.

INSERT INTO tblItemClass (fitemclassid, fItemName, fItemTable, fItemType, fviewname) VALUES
    (15, '模具', 'icitem2', '0', 'vMJ');

INSERT INTO tblTableInfo (finterid, fItemClassId, fName, fFieldName, fFieldType, fItemType, fValueItemId, fisNull, fisvisible) VALUES
    (1, 15, '代码', 'fNumber', '200', '', '', '1', 1),
    (2, 15, '名称', 'fName', '200', '', '', '1', 1),
    (3, 15, '规格型号', 'fModel', '200', '', '', '0', 1),
    (4, 15, '部门', 'fDeptId', '13', '0', '5', '0', 1),
    (5, 15, '领用日期', 'fDate', '0', '', '', '0', 1),
    (6, 15, '归还日期', 'fBackDate', '0', '', '', '0', 1),
    (7, 15, '领用状态', 'fLYStatus', '13', '', '', '0', 1),
    (8, 15, '产品', 'fProductId', '13', '0', '3', '0', 1),
    (9, 15, '状态', 'fStatus', '13', '', '', '0', 1),
    (10, 15, '模具厂', 'fSupplyId', '13', '0', '2', '0', 1),
    (11, 15, '库位', 'fStockPlaceId', '13', '0', '10', '0', 1),
    (12, 15, '报废原因', 'fMemory', '200', '', '', '0', 1);

-- the fields the base-data list setup offers for the class, as for every tree class
INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc, fFieldType)
SELECT 6000 + i.fItemClassId,
       CASE WHEN COALESCE(i.fValueItemId, '') <> '' THEN i.fFieldName || 'Name' ELSE i.fFieldName END,
       i.fName,
       CASE WHEN COALESCE(i.fValueItemId, '') = '' AND i.fFieldType IN ('12', '13') THEN 1 ELSE 0 END
FROM tblTableInfo i
WHERE i.fItemClassId = 15 AND i.fisvisible = 1;

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES
    (600, 'vMJ', '模具信息表'),
    (157, 'vMJ3', '试模记录'),
    (158, 'vMJ4', '氮化记录'),
    (159, 'vMJ5', '维修记录');

INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (600, 1, 'fProductIdNumber', '产品代码', '1', '', 1, 0, 1, 1, 0),
    (600, 2, 'fProductIdName', '产品名称', '1', '', 1, 0, 1, 1, 0),
    (600, 3, 'fNumber', '模具代码', '1', '', 1, 0, 0, 1, 0),
    (600, 4, 'fName', '模具名称', '1', '', 1, 0, 0, 1, 0),
    (600, 5, 'fModel', '规格型号', '1', '', 1, 0, 0, 1, 0),
    (600, 6, 'fStatusName', '状态', '4', '', 1, 0, 0, 1, 0),
    (600, 7, 'fDeptIdName', '部门', '1', '', 1, 0, 0, 1, 0),
    (600, 8, 'fDate', '领用日期', '4', '', 1, 0, 0, 1, 0),
    (600, 9, 'fBackDate', '归还日期', '4', '', 1, 0, 0, 1, 0),
    (600, 10, 'fSupplyIdName', '模具厂', '1', '', 1, 0, 0, 1, 0),
    (600, 11, 'fStockPlaceIdName', '库位', '1', '', 1, 0, 0, 1, 0),
    (157, 1, 'fbillno', '单据编号', '1', '', 1, 0, 1, 1, 0),
    (157, 2, 'fdate', '日期', '4', '', 1, 0, 1, 1, 0),
    (157, 3, 'fdeptidname', '部门', '1', '', 1, 0, 0, 1, 0),
    (157, 4, 'fmemory', '说明', '1', '', 1, 0, 0, 1, 0),
    (158, 1, 'fbillno', '单据编号', '1', '', 1, 0, 1, 1, 0),
    (158, 2, 'fdate', '日期', '4', '', 1, 0, 1, 1, 0),
    (158, 3, 'fdeptidname', '部门', '1', '', 1, 0, 0, 1, 0),
    (158, 4, 'fmemory', '说明', '1', '', 1, 0, 0, 1, 0),
    (159, 1, 'fbillno', '单据编号', '1', '', 1, 0, 1, 1, 0),
    (159, 2, 'fdate', '日期', '4', '', 1, 0, 1, 1, 0),
    (159, 3, 'fdeptidname', '部门', '1', '', 1, 0, 0, 1, 0),
    (159, 4, 'fmemory', '说明', '1', '', 1, 0, 0, 1, 0);

INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc, fFieldType) VALUES
    (600, 'fProductIdNumber', '产品代码', 0), (600, 'fProductIdName', '产品名称', 0), (600, 'fNumber', '模具代码', 0),
    (600, 'fName', '模具名称', 0), (600, 'fModel', '规格型号', 0), (600, 'fStatusName', '状态', 0),
    (600, 'fDeptIdName', '部门', 0), (600, 'fDate', '领用日期', 0), (600, 'fBackDate', '归还日期', 0),
    (600, 'fSupplyIdName', '模具厂', 0), (600, 'fStockPlaceIdName', '库位', 0), (600, 'fMemory', '报废原因', 0),
    (157, 'fbillno', '单据编号', 0), (157, 'fdate', '日期', 0), (157, 'fdeptidname', '部门', 0), (157, 'fmemory', '说明', 0),
    (158, 'fbillno', '单据编号', 0), (158, 'fdate', '日期', 0), (158, 'fdeptidname', '部门', 0), (158, 'fmemory', '说明', 0),
    (159, 'fbillno', '单据编号', 0), (159, 'fdate', '日期', 0), (159, 'fdeptidname', '部门', 0), (159, 'fmemory', '说明', 0);

-- Print templates: the visible grid columns as the fields f1..fn; the usage report's header items 2 to
-- 4 take the start, the end and the department range, the requisitions' items 2 and 3 the die and the
-- department range; footer item 2 takes the user.
INSERT INTO tblReportPrint (finterid, fFileName, fReportName, fcontent) VALUES
    (206, '模具使用情况表.grf', '模具使用情况表', CAST('{"format":"kvreport","version":1,"title":"模具使用情况表","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1},{"name":"f8","type":1},{"name":"f9","type":1},{"name":"f10","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0.0,"y":12,"width":91.0,"height":6,"text":"起始日期:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":93.0,"y":12,"width":91.0,"height":6,"text":"截止日期:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":186.0,"y":12,"width":91.0,"height":6,"text":"部门代码:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"使用班组","field":"f1","width":28.66},{"title":"模具代码","field":"f2","width":28.66},{"title":"模具名称","field":"f3","width":38.21},{"title":"规格型号","field":"f4","width":28.66},{"title":"累计挤压长度","field":"f5","width":28.66,"align":"right"},{"title":"累计挤压重量","field":"f6","width":28.66,"align":"right"},{"title":"已上机次数","field":"f7","width":19.1,"align":"right"},{"title":"氮化次数","field":"f8","width":19.1,"align":"right"},{"title":"是否报废","field":"f9","width":19.1},{"title":"报废原因","field":"f10","width":38.21}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB)),
    (207, '模具领用表.grf', '模具领用表', CAST('{"format":"kvreport","version":1,"title":"模具领用表","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0.0,"y":12,"width":137.5,"height":6,"text":"模具代码:","font":{"family":"Noto Sans CJK SC","size":9}},{"type":"text","x":139.5,"y":12,"width":137.5,"height":6,"text":"部门代码:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"模具代码","field":"f1","width":43.74},{"title":"模具名称","field":"f2","width":58.32},{"title":"规格型号","field":"f3","width":43.74},{"title":"领用部门","field":"f4","width":43.74},{"title":"领用日期","field":"f5","width":43.74},{"title":"归还日期","field":"f6","width":43.74}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB)),
    (600, '模具信息表.grf', '模具信息表', CAST('{"format":"kvreport","version":1,"title":"模具信息表","page":{"paper":"A4","orientation":"landscape","margins":{"left":10,"top":12,"right":10,"bottom":12}},"font":{"family":"Noto Sans CJK SC","size":9},"fields":[{"name":"f1","type":1},{"name":"f2","type":1},{"name":"f3","type":1},{"name":"f4","type":1},{"name":"f5","type":1},{"name":"f6","type":1},{"name":"f7","type":1},{"name":"f8","type":1},{"name":"f9","type":1},{"name":"f10","type":1},{"name":"f11","type":1}],"reportHeader":{"height":20,"items":[{"type":"text","x":0,"y":0,"width":277,"height":10,"text":"{#title}","font":{"family":"Noto Sans CJK SC","size":16,"bold":true},"align":"center"},{"type":"text","x":0,"y":12,"width":277,"height":6,"text":"","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageHeader":{"height":0,"items":[]},"detail":{"headerHeight":8,"rowHeight":7,"headerFont":{"family":"Noto Sans CJK SC","size":8,"bold":true},"font":{"family":"Noto Sans CJK SC","size":8},"border":true,"columns":[{"title":"产品代码","field":"f1","width":24.44},{"title":"产品名称","field":"f2","width":32.59},{"title":"模具代码","field":"f3","width":24.44},{"title":"模具名称","field":"f4","width":32.59},{"title":"规格型号","field":"f5","width":24.44},{"title":"状态","field":"f6","width":16.29},{"title":"部门","field":"f7","width":24.44},{"title":"领用日期","field":"f8","width":24.44},{"title":"归还日期","field":"f9","width":24.44},{"title":"模具厂","field":"f10","width":32.59},{"title":"库位","field":"f11","width":16.29}]},"reportFooter":{"height":10,"items":[{"type":"line","x":0,"y":1,"width":277,"height":0,"lineWidth":0.3},{"type":"text","x":0,"y":3,"width":120,"height":6,"text":"制表人:","font":{"family":"Noto Sans CJK SC","size":9}}]},"pageFooter":{"height":8,"items":[{"type":"text","x":0,"y":1,"width":277,"height":6,"text":"第 {#page} 页  共 {#pages} 页","font":{"family":"Noto Sans CJK SC","size":9},"align":"center"}]}}' AS BLOB));
