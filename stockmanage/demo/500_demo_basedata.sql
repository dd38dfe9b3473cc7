-- Demo base data: warehouses, item categories with finished goods and raw
-- materials, customers, suppliers, departments, employees, storage locations,
-- colours and grades. Ids come from one sequence; the counter row 'tblItem'
-- holds the last id used here.

INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES
    (1, '01', '箱', 1, 0),
    (2, '02', '片', 1, 0),
    (3, '03', '平方米', 1, 1),
    (4, '04', '张', 1, 0),
    (5, '05', '千克', 1, 0);

-- warehouses
INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber) VALUES
    (1, '01', '成品仓', 4, 0, 1, 1, 0, '.1.', '01'),
    (2, '02', '原料仓', 4, 0, 1, 1, 0, '.2.', '02'),
    (3, '03', '次品仓', 4, 0, 1, 1, 0, '.3.', '03');
INSERT INTO tblStock (fitemid, fnumber, fname) VALUES
    (1, '01', '成品仓'),
    (2, '02', '原料仓'),
    (3, '03', '次品仓');

-- items: two categories, finished goods (boxes of pieces, area per piece) and raw materials
INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber) VALUES
    (10, '01', '地板', 3, 0, 0, 1, 0, '.10.', '01'),
    (11, '02', '原材料', 3, 0, 0, 1, 0, '.11.', '02'),
    (12, '01.001', '强化复合地板 橡木纹', 3, 10, 1, 2, 0, '.10.12.', '001'),
    (13, '01.002', '实木复合地板 胡桃木', 3, 10, 1, 2, 0, '.10.13.', '002'),
    (14, '01.003', '实木地板 柚木', 3, 10, 1, 2, 0, '.10.14.', '003'),
    (15, '02.001', '高密度基材板', 3, 11, 1, 2, 0, '.11.15.', '001'),
    (16, '02.002', '耐磨纸', 3, 11, 1, 2, 0, '.11.16.', '002'),
    (17, '02.003', '环保胶水', 3, 11, 1, 2, 0, '.11.17.', '003');
INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fModel, fUnit, fUnitId, fzsper, fzlper, fInPrice, fOutPrice, fMinQty, fMaxQty) VALUES
    (12, '01.001', '强化复合地板 橡木纹', 1, '1218*197*12', '平方米', 3, 10, 0.239946, 45, 78, 100, 5000),
    (13, '01.002', '实木复合地板 胡桃木', 1, '1210*165*15', '平方米', 3, 8, 0.19965, 120, 198, 50, 2000),
    (14, '01.003', '实木地板 柚木', 1, '910*122*18', '平方米', 3, 20, 0.11102, 260, 420, 20, 1000),
    (15, '02.001', '高密度基材板', 2, '2440*1220*12', '张', 4, 0, 0, 95, 0, 200, 3000),
    (16, '02.002', '耐磨纸', 2, '46克', '张', 4, 0, 0, 3.5, 0, 1000, 20000),
    (17, '02.003', '环保胶水', 2, 'E0级', '千克', 5, 0, 0, 12, 0, 100, 2000);

-- customers: a region group with two customers, and one at the top
INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber) VALUES
    (20, '01', '华东区', 1, 0, 0, 1, 0, '.20.', '01'),
    (21, '01.001', '上海美家建材有限公司', 1, 20, 1, 2, 0, '.20.21.', '001'),
    (22, '01.002', '杭州佳居装饰公司', 1, 20, 1, 2, 0, '.20.22.', '002'),
    (23, '02', '北方建材商行', 1, 0, 1, 1, 0, '.23.', '02');
INSERT INTO tblOrganization (fitemid, fnumber, fname, famount, fInitAmount, fAddress, fLinker, fPhone) VALUES
    (21, '01.001', '上海美家建材有限公司', 0, 0, '上海市闵行区建材路88号', '陈经理', '021-55550101'),
    (22, '01.002', '杭州佳居装饰公司', 0, 0, '杭州市西湖区文三路12号', '刘女士', '0571-55550102'),
    (23, '02', '北方建材商行', 0, 0, '天津市河西区友谊路5号', '赵先生', '022-55550103');

-- suppliers
INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber) VALUES
    (30, '01', '江苏木业有限公司', 2, 0, 1, 1, 0, '.30.', '01'),
    (31, '02', '山东化工材料厂', 2, 0, 1, 1, 0, '.31.', '02'),
    (32, '03', '浙江装饰纸业公司', 2, 0, 1, 1, 0, '.32.', '03');
INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount, fAddress, fLinker, fPhone) VALUES
    (30, '01', '江苏木业有限公司', 0, 0, '江苏省常州市横林镇', '周经理', '0519-55550201'),
    (31, '02', '山东化工材料厂', 0, 0, '山东省临沂市化工园区', '孙先生', '0539-55550202'),
    (32, '03', '浙江装饰纸业公司', 0, 0, '浙江省湖州市南浔区', '钱女士', '0572-55550203');

-- departments
INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber) VALUES
    (40, '01', '销售部', 5, 0, 1, 1, 0, '.40.', '01'),
    (41, '02', '采购部', 5, 0, 1, 1, 0, '.41.', '02'),
    (42, '03', '生产部', 5, 0, 1, 1, 0, '.42.', '03'),
    (43, '04', '仓储部', 5, 0, 1, 1, 0, '.43.', '04');
INSERT INTO tblDepartment (fitemid, fnumber, fname) VALUES
    (40, '01', '销售部'),
    (41, '02', '采购部'),
    (42, '03', '生产部'),
    (43, '04', '仓储部');

-- employees
INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber) VALUES
    (50, '001', '张伟', 9, 0, 1, 1, 0, '.50.', '001'),
    (51, '002', '李娜', 9, 0, 1, 1, 0, '.51.', '002'),
    (52, '003', '王强', 9, 0, 1, 1, 0, '.52.', '003');
INSERT INTO tblEmp (fitemid, fnumber, fname) VALUES
    (50, '001', '张伟'),
    (51, '002', '李娜'),
    (52, '003', '王强');

-- storage locations of the finished-goods warehouse
INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber) VALUES
    (60, '01', 'A区', 10, 0, 1, 1, 0, '.60.', '01'),
    (61, '02', 'B区', 10, 0, 1, 1, 0, '.61.', '02');
INSERT INTO tblStockPlace (fitemid, fnumber, fname, fStockId) VALUES
    (60, '01', 'A区', 1),
    (61, '02', 'B区', 1);

-- colours, moisture grades, quality grades
INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber) VALUES
    (70, '01', '原木色', 11, 0, 1, 1, 0, '.70.', '01'),
    (71, '02', '胡桃色', 11, 0, 1, 1, 0, '.71.', '02'),
    (72, '03', '灰白色', 11, 0, 1, 1, 0, '.72.', '03'),
    (80, '01', '8%以下', 12, 0, 1, 1, 0, '.80.', '01'),
    (81, '02', '8%-12%', 12, 0, 1, 1, 0, '.81.', '02'),
    (90, '01', '优等品', 13, 0, 1, 1, 0, '.90.', '01'),
    (91, '02', '一等品', 13, 0, 1, 1, 0, '.91.', '02'),
    (92, '03', '合格品', 13, 0, 1, 1, 0, '.92.', '03');
INSERT INTO tblSB (fitemid, fnumber, fname) VALUES
    (70, '01', '原木色'),
    (71, '02', '胡桃色'),
    (72, '03', '灰白色');
INSERT INTO tblWater (fitemid, fnumber, fname) VALUES
    (80, '01', '8%以下'),
    (81, '02', '8%-12%');
INSERT INTO tblLevel (fitemid, fnumber, fname) VALUES
    (90, '01', '优等品'),
    (91, '02', '一等品'),
    (92, '03', '合格品');

INSERT INTO tblMaxNum (ftablename, fmaxnum) VALUES ('tblItem', 92);
