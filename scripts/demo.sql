-- The demo database: Japanese text, NULLs and empty strings, numbers, timestamps,
-- a composite primary key, a table of 100,000 rows, a table without a key and a view.

create table 社員 (
    社員番号 integer primary key,
    氏名 text not null,
    フリガナ varchar(60),
    部署 text,
    給与 numeric(10, 0),
    入社日 date,
    更新日時 timestamp default now(),
    備考 text
);
comment on table 社員 is '社員の一覧';
comment on column 社員.氏名 is '姓と名';
insert into 社員 values
    (1, '山田 太郎', 'ヤマダ タロウ', '営業部', 320000, '2015-04-01', '2024-01-05 09:30:00', '主任'),
    (2, '佐藤 花子', 'サトウ ハナコ', '開発部', 410000, '2012-04-01', '2024-02-11 13:00:00', NULL),
    (3, '鈴木 一郎', 'スズキ イチロウ', '総務部', 280000, '2019-10-01', '2023-12-20 17:45:00', ''),
    (4, '高橋 美咲', 'タカハシ ミサキ', '開発部', 365000, '2017-04-01', NULL, '在宅勤務'),
    (5, '田中 健', NULL, NULL, NULL, NULL, NULL, NULL),
    (6, 'O''Neil Smith', 'オニール スミス', '海外事業部', 450000, '2020-07-15', '2024-03-01 08:00:00',
        '複数行の' || chr(10) || '備考です'),
    (7, '伊藤 𠮷男', 'イトウ ヨシオ', '営業部', 300000, '2021-04-01', '2024-03-15 10:10:10', 'ＡＢＣ全角'),
    (8, '渡辺 ｶﾀｶﾅ', 'ワタナベ', '開発部', 298000.5, '2022-04-01', '2024-04-01 12:00:00', 'tab' || chr(9) || 'inside');

create table 受注明細 (
    受注番号 integer,
    明細番号 smallint,
    商品コード char(8) not null,
    数量 integer check (数量 > 0),
    単価 numeric(12, 2),
    primary key (受注番号, 明細番号)
);
insert into 受注明細
select o, d, lpad((o * 7 + d)::text, 8, '0'), 1 + (o + d) % 9, ((o * 13 + d * 7) % 10000) / 100.0
from generate_series(1, 200) o, generate_series(1, 3) d;

create table measurements (
    id bigint primary key,
    sensor text,
    reading double precision,
    flag boolean,
    taken_at timestamptz,
    note text
);
insert into measurements
select i, 'センサー' || (i % 50), round((sin(i) * 100)::numeric, 3), i % 3 = 0,
       timestamptz '2024-01-01 00:00:00+09' + i * interval '1 minute',
       case when i % 10 = 0 then NULL when i % 10 = 1 then '' else '計測値 ' || i end
from generate_series(1, 100000) i;

create table 作業ログ (
    記録日時 timestamp,
    内容 text
);
insert into 作業ログ values
    ('2024-05-01 09:00', 'キーのない表です'),
    ('2024-05-01 09:05', NULL);

create view 開発部社員 as
    select 社員番号, 氏名, 給与 from 社員 where 部署 = '開発部';
